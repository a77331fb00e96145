#include "toolchain/components/swctool/CoreSWCToolHost.h"

#include "core/Core.h"
#include "foundation/countingpointmanager/CountingPointManager.h"
#include "foundation/swcmanager/SWCManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "inworld/HUD.h"
#include "inworld/LabelTextureFactory.h"
#include "keyframes/KeyFrameManager.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "projects/voxelproject/DataSliceRenderer.h"
#include "projects/voxelproject/VoxelProject.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfbo.h"
#include "tqframework/GLHelpers.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <epoxy/gl.h>

namespace
{
constexpr int kLabelDpi = 92;
constexpr float kLabelPixelSize = 0.00025f;
constexpr int kPatchEdge = OctreeDriver::kSliceSize;
} // namespace

CoreSWCToolHost::CoreSWCToolHost(Tool* tool) : m_tool(tool), m_core(tool ? tool->GetCore() : nullptr) {}

CoreSWCToolHost::~CoreSWCToolHost() = default;

bool CoreSWCToolHost::RenderPatch(const glm::mat4& view, const std::array<glm::vec3, 3>& corners, int channel,
                                  std::vector<uint8_t>& pixels)
{
    VoxelProject* project = Current();
    if (!project || !TQ::GLEntryPointsLoaded())
        return false;
    FBO* source = project->GetOctree().RenderSlice(view, glm::mat4(1.0f), true);
    if (!source)
        return false;
    if (!m_patch)
    {
        m_patch = std::make_unique<FBO>();
        if (m_patch->Init(kPatchEdge, kPatchEdge, false, true, true, false) != 0)
        {
            LogMessage(LogWarning, "The skeleton tool's snapping patch cannot be made");
            m_patch.reset();
            return false;
        }
    }
    GLint drawn = 0;
    GLint read = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    source->BindRead();
    m_patch->BindDraw();
    glBlitFramebuffer(0, 0, kPatchEdge, kPatchEdge, 0, 0, kPatchEdge, kPatchEdge, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawn));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));

    if (const std::shared_ptr<DataSliceRenderer> slices = project->GetDataSliceRenderer())
    {
        for (const glm::vec3& corner : corners)
            slices->AddSlice(corner, 0.0f, glm::ivec4(255));
        slices->SetSource(m_patch->GetTexture());
        slices->CommitSlices();
    }

    m_patch->BindColorTexture(0);
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (width != kPatchEdge || height != kPatchEdge)
        return false;
    // The whole colour is read and one component kept: core profiles read no alpha alone.
    m_rgba.resize(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, m_rgba.data());
    const size_t component = channel == 2 ? 1 : channel == 3 ? 2 : channel == 4 ? 3 : 0;
    pixels.resize(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = m_rgba[i * 4 + component];
    return true;
}

VoxelProject* CoreSWCToolHost::Current() const
{
    return m_core ? m_core->GetCurrentProject() : nullptr;
}

VoxelProject* CoreSWCToolHost::Attached() const
{
    if (!m_core || !m_core->HasBoundProject())
        return nullptr;
    VoxelProject* attached = m_core->GetAttachedProject();
    return attached == Current() ? nullptr : attached;
}

SWCManager* CoreSWCToolHost::GetSkeletons()
{
    VoxelProject* project = Current();
    return project ? project->GetSWCManager().get() : nullptr;
}

ITransformation* CoreSWCToolHost::GetTransformation()
{
    VoxelProject* project = Current();
    return project ? project->GetTransformation() : nullptr;
}

std::shared_ptr<SWCManager> CoreSWCToolHost::ShareSkeletons()
{
    VoxelProject* project = Current();
    return project ? project->GetSWCManager() : nullptr;
}

std::vector<glm::vec3> CoreSWCToolHost::GetCountingPoints() const
{
    VoxelProject* project = Current();
    const std::shared_ptr<CountingPointManager> store = project ? project->GetCountingPointManager() : nullptr;
    std::vector<glm::vec3> points;
    if (store)
        for (const auto& point : store->GetCountPointList())
            points.push_back(point.position);
    return points;
}

void CoreSWCToolHost::ShowMessage(const std::string& text, int milliseconds, float scale)
{
    if (HUD* hud = m_core ? m_core->GetHUD() : nullptr)
        hud->ShowMessage(text, milliseconds, scale);
}

void CoreSWCToolHost::ShowProgress(float fraction)
{
    if (HUD* hud = m_core ? m_core->GetHUD() : nullptr)
    {
        hud->ShowProgressBar();
        hud->SetProgressValue(fraction);
    }
}

void CoreSWCToolHost::HideProgress()
{
    if (HUD* hud = m_core ? m_core->GetHUD() : nullptr)
        hud->HideProgressBar();
}

SWCManager* CoreSWCToolHost::GetAttachedSkeletons()
{
    VoxelProject* project = Attached();
    return project ? project->GetSWCManager().get() : nullptr;
}

std::string CoreSWCToolHost::GetUnit() const
{
    VoxelProject* project = Current();
    return project ? project->GetProjectUnit() : std::string();
}

void CoreSWCToolHost::ComputeSholl(SWCManager& store, const std::string& unit)
{
    store.ComputeShollAnalysis(unit, m_core ? m_core->GetCaptureManager() : nullptr);
}

void CoreSWCToolHost::SetCutPlane(const glm::vec4& plane)
{
    if (VoxelProject* project = Current())
        project->SetCutPlaneObject(plane, false);
    if (VoxelProject* attached = Attached())
        attached->SetCutPlaneObject(plane, false);
}

GeometryRenderer* CoreSWCToolHost::GetRenderer()
{
    return m_core ? m_core->GetGeometryRenderer() : nullptr;
}

IGeometrySharer* CoreSWCToolHost::GetSharer()
{
    const std::shared_ptr<Toolchain> toolchain = m_tool ? m_tool->GetToolchain().lock() : nullptr;
    return toolchain ? toolchain->GetServices().geometrySharing : nullptr;
}

bool CoreSWCToolHost::IsCapturing() const
{
    const KeyFrameManager* keyFrames = m_core ? m_core->GetKeyFrameManager() : nullptr;
    return keyFrames && keyFrames->GetIsCapturing();
}

void CoreSWCToolHost::DrawProjectLabel(const std::string& text, const glm::vec3& at)
{
    VoxelProject* project = Current();
    GeometryRenderer* renderer = project ? project->GetGrFront() : nullptr;
    LabelTextureFactory* labels = m_core ? m_core->GetLabelTextureFactory() : nullptr;
    if (!renderer || !labels || !TQ::GLEntryPointsLoaded())
        return;
    TextEngine& engine = TextEngine::GetInstance();
    engine.SetDPI(kLabelDpi, kLabelDpi);
    const int style = engine.GetFontStyleIndex("Large");
    glm::ivec2 size = engine.MeasureString(text, glm::ivec4(255), style);
    const auto texture = labels->GetLabelTexture(text, glm::vec4(255.0f), glm::vec4(0.0f), style, size, true);
    if (!texture)
        return;
    renderer->AddVertex(at, kLabelPixelSize, glm::ivec4(0, 0, 0, 255));
    renderer->SetTexture(texture, size, size / 2);
    renderer->CommitBillboards();
}
