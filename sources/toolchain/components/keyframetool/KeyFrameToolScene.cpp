#include "toolchain/components/keyframetool/KeyFrameToolScene.h"

#include "core/Core.h"
#include "keyframes/ITrack.h"
#include "keyframes/KeyFrameManager.h"
#include "toolchain/Tool.h"
#include "toolchain/components/keyframetool/KeyFrameToolLogic.h"
#include "toolchain/components/keyframetool/KeyFrameToolMenuHandler.h"
#include "toolchain/components/locomotion/SwipeControlComponent.h"

#include <cstdio>

namespace
{
constexpr int32_t kKeyFrameDialTrack = KeyFrameToolLogic::kUserTrack;
} // namespace

KeyFrameToolScene::KeyFrameToolScene(Tool* tool) : DefaultToolScene(tool) {}

void KeyFrameToolScene::Init(const pugi::xml_node& element)
{
    DefaultToolScene::Init(element);
    m_dial.m_slotCount[0] = kDialSlots;
    m_dial.m_wrap = true;
    m_dial.m_inertia[0] = false;
    m_dial.m_velocity[0] = 0.0f;
    m_dial.m_onSlotChanged = [this] {
        if (SwipeControlComponent* swipe = GetTool()->GetSwipeControl())
            swipe->CancelSwipe();
    };
    m_previousDialSlot = m_dial.m_currentSlot[0];
    m_screen.Init();
}

bool KeyFrameToolScene::ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr,
                                      TQ::VR::IController::Button button)
{
    if (button == TQ::VR::IController::Pad)
        m_dial.BeginTouch(controller);
    return true;
}

bool KeyFrameToolScene::ButtonUntouched(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr,
                                        TQ::VR::IController::Button button)
{
    if (button == TQ::VR::IController::Pad)
        m_dial.m_touching = false;
    return true;
}

int32_t KeyFrameToolScene::DialStep(int oldSlot, int newSlot)
{
    const int last = kDialSlots - 1;
    const bool wrapForward = oldSlot == 0 && newSlot == last;
    const bool wrapBack = oldSlot == last && newSlot == 0;
    if (wrapForward || (newSlot < oldSlot && !wrapBack))
        return kStepMs;
    if (wrapBack || newSlot > oldSlot)
        return -kStepMs;
    return 0;
}

std::string KeyFrameToolScene::FrameName(const KeyFrameManager& keyFrames)
{
    const KeyFrameSpan span = keyFrames.GetKeyFrameTime(kKeyFrameDialTrack);
    const std::shared_ptr<ITrack> track = keyFrames.GetKeyFrameTrack(kKeyFrameDialTrack);
    if ((span.start == -1 && span.hold == -1) || !track)
        return "None";
    int number = 0;
    for (const auto& key : track->GetKeyFrames())
    {
        ++number;
        if (key.first == span.start)
            return " #" + std::to_string(number) + " ";
    }
    return "None";
}

std::string KeyFrameToolScene::ScreenText(int32_t timeMs, const std::string& frameName)
{
    char text[256];
    std::snprintf(text, sizeof(text),
                  "<b><c#60c060ff>Time (s):  </c></b>%.1f<n><b><c#6060c0ff>Frame:  </c></b>%s",
                  double(timeMs) * 0.001, frameName.c_str());
    return text;
}

void KeyFrameToolScene::Update(float seconds)
{
    m_dial.Update(GetTool()->GetController(), seconds);
    const int oldSlot = m_previousDialSlot;
    const int newSlot = m_dial.m_currentSlot[0];
    m_previousDialSlot = newSlot;
    const int32_t step = DialStep(oldSlot, newSlot);

    const Core* core = GetTool()->GetCore();
    KeyFrameManager* keyFrames = core ? core->GetKeyFrameManager() : nullptr;
    if (!keyFrames)
        return;
    const KeyFrameToolLogic* logic = GetTool()->GetComponent<KeyFrameToolLogic>();
    if (logic && logic->GetMoveMode())
        keyFrames->SetTimeAndMoveKeyFrame(kKeyFrameDialTrack, OffsetKeyFrameTime(keyFrames->GetTime(), step));
    else if (step != 0)
        keyFrames->SetTime(OffsetKeyFrameTime(keyFrames->GetTime(), step), true);
    if (step != 0)
        if (auto* menu = GetTool()->GetComponent<KeyFrameToolMenuHandler>())
            menu->Refresh();
    DrawScreen();
}

void KeyFrameToolScene::DrawScreen()
{
    const Core* core = GetTool()->GetCore();
    const KeyFrameManager* keyFrames = core ? core->GetKeyFrameManager() : nullptr;
    if (!keyFrames)
        return;
    m_screen.Render({{ScreenText(keyFrames->GetTime(), FrameName(*keyFrames)), {10.0f, 30.0f}}});
}

void KeyFrameToolScene::LoadControllerModel(bool right)
{
    DefaultToolScene::LoadControllerModel(right);
    m_screen.AttachTo(GetControllerModel());
}

void KeyFrameToolScene::Draw(RenderQueue& queue, const TQ::Camera& camera)
{
    DefaultToolScene::Draw(queue, camera);
    // An unplaced model has no screen to show.
    if (!GetTool()->GetController())
        return;
    m_screen.Draw(camera);
}
