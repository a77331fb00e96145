#include "toolchain/components/roitool/RoiToolScene.h"

#include "foundation/pointtracemanager/IndexedColor.h"
#include "foundation/roimanager/ROIManager.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/components/DefaultToolDevices.h"
#include "toolchain/components/locomotion/SwipeControlComponent.h"
#include "toolchain/components/roitool/IRoiToolHost.h"
#include "toolchain/components/roitool/RoiToolLogic.h"
#include "toolchain/components/roitool/RoiToolMath.h"
#include "tqframework/GLHelpers.h"
#include "tqframework/tqscene/SceneNode.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <epoxy/gl.h>
#include <glm/geometric.hpp>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace
{
using TQ::VR::IController;

const glm::ivec4 kTextColour(255, 255, 255, 255);

std::string Formatted(const char* format, double value)
{
    std::array<char, 128> text{};
    std::snprintf(text.data(), text.size(), format, value);
    return text.data();
}
} // namespace

RoiToolScene::RoiToolScene(Tool* tool) : DefaultToolScene(tool) {}

RoiToolScene::~RoiToolScene() = default;

void RoiToolScene::Init(const pugi::xml_node& element)
{
    DefaultToolScene::Init(element);
    m_dial.m_slotCount[0] = kDialSlots;
    m_dial.m_velocity[0] = 0.0f;
    m_dial.m_wrap = false;
    m_dial.m_inertia[0] = false;
    m_dial.m_angle[0] = kDialStartAngle;
    m_dial.m_currentSlot[0] = kDialSlots - 1;
    m_dial.m_onSlotChanged = [this] {
        if (SwipeControlComponent* swipe = GetTool()->GetSwipeControl())
            swipe->CancelSwipe();
    };
    m_tabletWidth = kTabletWidth;
    m_tabletHeight = kTabletHeight;
    // Without a graphics driver there is no screen to write on.
    if (TQ::GLEntryPointsLoaded())
    {
        m_tabletReady = m_tabletFbo.Init(kTabletWidth, kTabletHeight, false, true, false, false) == 0;
        m_tabletShader = ShaderCache::GetInstance().GetProgram("TabletScreenShader.fs", "TabletScreenShader.vs", "");
    }
}

void RoiToolScene::LoadControllerModel(bool right)
{
    DefaultToolScene::LoadControllerModel(right);
    const std::shared_ptr<SceneNode> model = GetControllerModel();
    m_displayNode = model ? model->FindChild("display") : nullptr;
    // Drawn only in the screen pass, with the screen as its texture.
    if (m_displayNode)
        m_displayNode->SetVisible(false);
}

void RoiToolScene::Draw(RenderQueue& queue, const TQ::Camera& camera)
{
    DrawController(GetModel(), GetTool()->GetController(), queue);
    DrawHighlightedSurface(camera);
    queue.Flush(camera);
    // A model without a "display" node has nowhere to show the screen.
    if (!m_displayNode || !m_tabletShader || !m_tabletReady)
        return;
    if (TQ::Shader::s_currentProgram != m_tabletShader->GetProgramID())
        m_tabletShader->Use();
    const TQ::Shader::UniformInfo texture = m_tabletShader->GetUniform("u_texture");
    if (texture.location != -1)
        glUniform1i(texture.location, 0);
    m_tabletFbo.BindColorTexture(0);
    m_displayNode->SetVisible(true);
    m_screenQueue.Add(m_displayNode);
    m_screenQueue.FlushWith(camera, m_tabletShader, true);
    m_displayNode->SetVisible(false);
}

bool RoiToolScene::ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                 IController::Button button)
{
    DefaultToolScene::ButtonTouched(controller, other, button);
    RoiToolLogic* logic = GetTool()->GetComponent<RoiToolLogic>();
    ROIManager* roi = logic ? logic->GetHost().GetRoi(false) : nullptr;
    if (button != IController::Pad || !logic || !logic->GetHost().HasProject() || !roi || !roi->GetLocked())
        return false;
    m_dial.BeginTouch(controller);
    return true;
}

bool RoiToolScene::ButtonUntouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                   IController::Button button)
{
    DefaultToolScene::ButtonUntouched(controller, other, button);
    if (button != IController::Pad)
        return false;
    m_dial.m_touching = false;
    return true;
}

void RoiToolScene::Update(float seconds)
{
    DefaultToolScene::Update(seconds);
    RoiToolLogic* logic = GetTool()->GetComponent<RoiToolLogic>();
    IRoiToolHost* host = logic ? &logic->GetHost() : nullptr;
    ROIManager* roi = host ? host->GetRoi(false) : nullptr;
    if (!host || !host->HasProject() || !roi)
    {
        m_tabletDirty = true;
        m_showMask = false;
        RenderTablet();
        return;
    }
    if (m_tabletDirty || !roi->GetLocked())
        RenderTablet();

    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (!controller)
        return;
    const std::vector<int32_t>& states = controller->GetButtonStates();
    const int pad = states.size() > size_t(IController::Pad) ? states[size_t(IController::Pad)] : 0;
    if (pad >= IController::kPressed || roi->GetMaskEditMode() != RoiToolLogic::Paint)
        return;
    m_dial.Update(controller, seconds);
    if (m_dial.m_moved)
        logic->SetBrushSizeSteps(std::abs(m_dial.m_currentSlot[0] - kDialSlots));
}

void RoiToolScene::RequestTabletRedraw(bool showMask, bool propagate)
{
    m_tabletDirty = true;
    m_showMask = showMask;
    if (!propagate)
        return;
    const DefaultToolDevices* devices = GetDevices();
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    if (!devices || !toolchain)
        return;
    const TQ::VR::IControllerPtr other =
        GetTool()->GetHandFlag() ? devices->GetPrimaryController() : devices->GetSecondaryController();
    const std::shared_ptr<Tool> tool = other ? toolchain->GetActiveTool(other) : nullptr;
    if (!tool || tool.get() == GetTool() || !tool->GetComponent<RoiToolLogic>())
        return;
    if (auto* scene = dynamic_cast<RoiToolScene*>(tool->GetScene()))
        scene->RequestTabletRedraw(showMask, false);
}

RoiToolScene::TabletText RoiToolScene::MakeTabletText(int maskId, float volume, const std::string& unit)
{
    TabletText text;
    const std::string colour = GetIndexedColorHex(RoiToolMath::CycleColourIndex(maskId, 16));
    text.swatch = "<c#" + colour + ">\u25A0</c>  Mask #<b>" + std::to_string(maskId) + "</b>";
    text.volume = Formatted("<c#888888ff>%1.1f</c>", double(volume));
    text.exponent = "<c#888888ff>3</c>";
    text.unit = "<c#888888ff>" + (unit.empty() || unit == "??" ? std::string("units") : unit) + "</c>";
    return text;
}

void RoiToolScene::RenderTablet()
{
    ++m_renderCount;
    RoiToolLogic* logic = GetTool()->GetComponent<RoiToolLogic>();
    IRoiToolHost* host = logic ? &logic->GetHost() : nullptr;
    ROIManager* roi = host && host->HasProject() ? host->GetRoi(false) : nullptr;
    const bool showLines = roi && roi->GetLocked() && m_showMask;
    if (showLines)
    {
        const uint16_t id = roi->GetMaskID();
        m_lastText = MakeTabletText(int(id), host->GetMaskedVolumeByID(id), host->GetUnit());
    }
    m_tabletDirty = false;
    if (!m_tabletReady)
        return;

    GLint drawBefore = 0, readBefore = 0, viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBefore);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBefore);
    glGetIntegerv(GL_VIEWPORT, viewport);
    m_tabletFbo.Bind();
    glViewport(0, 0, m_tabletWidth, m_tabletHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    TextEngine& engine = TextEngine::GetInstance();
    if (engine.IsInitialised())
    {
        engine.SetDPI(72, 72);
        engine.SetViewportSize(glm::ivec2(m_tabletWidth, m_tabletHeight));
        if (showLines)
        {
            const int regular = engine.GetFontStyleIndex("Regular");
            const int small = engine.GetFontStyleIndex("Small");
            engine.AddText(m_lastText.swatch, kTextColour, regular, glm::vec2(15.0f, 35.0f));
            engine.AddText(m_lastText.volume, kTextColour, small, glm::vec2(15.0f, 55.0f), 8, true);
            engine.AddText(m_lastText.exponent, kTextColour, small, glm::vec2(135.0f, 50.0f), 16, true);
            engine.AddText(m_lastText.unit, kTextColour, small, glm::vec2(130.0f, 55.0f), 16, false);
        }
        engine.Flush();
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawBefore));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readBefore));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}
