#include "toolchain/components/dvidslicetool/CoreDVIDSliceToolHost.h"

#include "core/Core.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "inworld/LabelTextureFactory.h"
#include "projects/BaseProject.h"
#include "projects/DVIDGrabber.h"
#include "projects/voxelproject/VoxelProject.h"
#include "tqframework/GLHelpers.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "vrselector/VRSelector.h"

namespace
{
const glm::ivec2 kHintSize(200, 20);
constexpr float kHintPointSize = 0.0012f;
} // namespace

VoxelProject* CoreDVIDSliceToolHost::Main() const
{
    return BaseProject::ToVoxelProject(m_core ? m_core->GetProject() : nullptr);
}

DVIDGrabber* CoreDVIDSliceToolHost::Grabber() const
{
    VoxelProject* project = Main();
    return project ? project->GetDVIDGrabber() : nullptr;
}

bool CoreDVIDSliceToolHost::HasMainProject() const
{
    return Main() != nullptr;
}

ITransformation* CoreDVIDSliceToolHost::GetTransformation()
{
    VoxelProject* project = Main();
    return project ? project->GetTransformation() : nullptr;
}

void CoreDVIDSliceToolHost::SetCutPlane(const glm::vec4& plane)
{
    if (VoxelProject* project = Main())
        project->SetCutPlaneObject(plane, false);
}

bool CoreDVIDSliceToolHost::IsOpen() const
{
    const DVIDGrabber* grabber = Grabber();
    return grabber && grabber->IsOpen();
}

bool CoreDVIDSliceToolHost::IsSliceShown() const
{
    const DVIDGrabber* grabber = Grabber();
    return grabber && grabber->IsSliceShown();
}

void CoreDVIDSliceToolHost::SetSliceShown(bool shown)
{
    if (DVIDGrabber* grabber = Grabber())
        grabber->SetSliceShown(shown);
}

bool CoreDVIDSliceToolHost::IsSliceAnchored() const
{
    const DVIDGrabber* grabber = Grabber();
    return grabber && grabber->IsSliceAnchored();
}

void CoreDVIDSliceToolHost::SetSliceAnchored(bool anchored)
{
    if (DVIDGrabber* grabber = Grabber())
        grabber->SetSliceAnchored(anchored);
}

glm::vec3 CoreDVIDSliceToolHost::GetSliceNormal() const
{
    const DVIDGrabber* grabber = Grabber();
    return grabber ? grabber->GetSliceNormal() : glm::vec3(0.0f);
}

void CoreDVIDSliceToolHost::StepSlice(int steps)
{
    if (DVIDGrabber* grabber = Grabber())
        grabber->StepSlice(steps);
}

void CoreDVIDSliceToolHost::RequestSlice(const DVIDSliceParams& slice)
{
    if (DVIDGrabber* grabber = Grabber())
        grabber->RequestSlice(slice);
}

int CoreDVIDSliceToolHost::GetVRSelectorState() const
{
    const VRSelector* selector = m_core ? m_core->GetVRSelector() : nullptr;
    return selector ? selector->GetCurrentState() : 0;
}

void CoreDVIDSliceToolHost::DrawHint(const glm::vec3& position)
{
    GeometryRenderer* renderer = m_core ? m_core->GetGeometryRenderer() : nullptr;
    LabelTextureFactory* labels = m_core ? m_core->GetLabelTextureFactory() : nullptr;
    if (!renderer || !labels || !TQ::GLEntryPointsLoaded())
        return;
    glm::ivec2 size = kHintSize;
    const int style = TextEngine::GetInstance().GetFontStyleIndex("ScaleBar");
    const auto texture = labels->GetLabelTexture(kHintText, glm::vec4(255.0f), glm::vec4(0.0f, 0.0f, 0.0f, 255.0f),
                                                 style, size, true);
    if (!texture)
        return;
    renderer->AddVertex(position, kHintPointSize, glm::ivec4(255, 0, 0, 255));
    renderer->SetTexture(texture, kHintSize, kHintSize / 2);
    renderer->CommitBillboards();
}
