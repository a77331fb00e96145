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
#include "tqframework/tqtextengine/TextEngine.h"

#include <glm/geometric.hpp>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace
{
using TQ::VR::IController;

std::string FormattedRoiValue(const char* format, double value)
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
    m_screen.Init();
}

void RoiToolScene::LoadControllerModel(bool right)
{
    DefaultToolScene::LoadControllerModel(right);
    m_screen.AttachTo(GetControllerModel());
}

void RoiToolScene::Draw(RenderQueue& queue, const TQ::Camera& camera)
{
    DrawController(GetModel(), GetTool()->GetController(), queue);
    DrawHighlightedSurface(camera);
    queue.Flush(camera);
    m_screen.Draw(camera);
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
    text.volume = FormattedRoiValue("<c#888888ff>%1.1f</c>", double(volume));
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
    std::vector<ControllerScreen::Line> lines;
    if (showLines)
        lines = {{.text = m_lastText.swatch,
                  .position = {15.0f, 35.0f},
                  .flags = TextEngine::LEFT | TextEngine::BOTTOM,
                  .fromNative = true},
                 {.text = m_lastText.volume,
                  .position = {15.0f, 55.0f},
                  .style = "Small",
                  .flags = TextEngine::LEFT,
                  .fromNative = true},
                 {.text = m_lastText.exponent,
                  .position = {135.0f, 50.0f},
                  .style = "Small",
                  .flags = TextEngine::RIGHT,
                  .fromNative = true},
                 {.text = m_lastText.unit, .position = {130.0f, 55.0f}, .style = "Small", .flags = TextEngine::RIGHT}};
    m_screen.Render(lines);
}
