#pragma once

#include "tqframework/tqvr/NullVR.h"

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ZvTest
{
// A controller whose state the test writes: pose (taken as is, without smoothing),
// analogue axes, button states and kind. Every vibration asked of it is recorded.
// An exact controller (aimed, or made by MakeScriptedController) answers its transform
// and tip exactly as set, without the tilt a hand controller's transform carries. Header-only, so that it links with
// whatever the test already links.
class ScriptedController : public TQ::VR::IController
{
public:
    struct Vibration
    {
        float strength;
        int axis;
    };

    explicit ScriptedController(std::string name = "scripted", int index = 0, int kind = HandController)
        : IController(std::move(name), index), kind(kind)
    {
    }

    int GetKind() const override { return kind; }
    const std::vector<glm::vec2>& GetAxes() const override { return axes; }
    const std::vector<int32_t>& GetButtonStates() const override { return buttons; }
    void SetVibration(float strength, int axis) override { vibrations.push_back({strength, axis}); }
    void SetPosition(const glm::vec3& position) override { m_position = position; }
    void SetTransform(const glm::mat4& transform) override
    {
        m_transform = transform;
        m_aimedTransform = transform;
    }
    glm::mat4 GetTransform() const override { return m_exact ? m_aimedTransform : IController::GetTransform(); }
    glm::vec3 GetTipPosition() const override { return m_exact ? m_aimedTip : IController::GetTipPosition(); }

    // Points the controller from the tip along the direction (its negated z axis).
    void Aim(const glm::vec3& tip, const glm::vec3& direction)
    {
        const glm::vec3 back = -glm::normalize(direction);
        const glm::vec3 helper = std::abs(back.z) < 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        const glm::vec3 right = glm::normalize(glm::cross(helper, back));
        const glm::vec3 up = glm::cross(back, right);
        m_aimedTransform = glm::mat4(glm::vec4(right, 0), glm::vec4(up, 0), glm::vec4(back, 0), glm::vec4(tip, 1));
        m_aimedTip = tip;
        m_position = tip;
        m_transform = m_aimedTransform;
        m_exact = true;
    }
    // From now on the transform and tip are answered exactly as set.
    void AnswerExactly() { m_exact = true; }

    void SetPose(const glm::vec3& position, const glm::mat4& rotation)
    {
        m_position = position;
        m_transform = rotation;
    }
    // Grows the lists as needed; the bits are those of IController (1 touched, 2 pressed).
    void SetButton(Button button, int32_t state)
    {
        if (buttons.size() <= size_t(button))
            buttons.resize(size_t(button) + 1, 0);
        buttons[size_t(button)] = state;
    }
    void SetAxis(int axis, const glm::vec2& value)
    {
        if (axes.size() <= size_t(axis))
            axes.resize(size_t(axis) + 1, glm::vec2(0.0f));
        axes[size_t(axis)] = value;
    }

    int kind;
    std::vector<glm::vec2> axes;
    std::vector<int32_t> buttons;
    std::vector<Vibration> vibrations;

private:
    bool m_exact = false;
    glm::mat4 m_aimedTransform{1.0f};
    glm::vec3 m_aimedTip{0.0f};
};

// An exact controller.
inline std::shared_ptr<ScriptedController> MakeScriptedController(const std::string& name = "scripted")
{
    auto controller = std::make_shared<ScriptedController>(name);
    controller->AnswerExactly();
    return controller;
}

// A VR device that reports what the test sets: the controller family (0 to 5, or any
// other value), the controller model strings, whether it starts, and the tracked
// devices. It renders like the desktop device. PollEvents reports a pending change
// of controllers first, then the queued button events, in order.
class ScriptedVRDevice : public TQ::VR::NullVR
{
public:
    enum EventKind
    {
        Pressed,
        Released,
        Touched,
        Untouched,
    };
    struct Event
    {
        EventKind kind;
        TQ::VR::IControllerPtr controller;
        TQ::VR::IControllerPtr other;
        TQ::VR::IController::Button button;
    };

    explicit ScriptedVRDevice(int family = TQ::VR::None) : family(family) {}

    bool Init(int width, int height) override
    {
        NullVR::Init(width, height);
        return ready;
    }
    bool IsReady() override { return ready; }
    int GetEyeCount() override { return eyes; }
    TQ::VR::TrackedDeviceList& GetControllers() override { return devices; }
    TQ::VR::ControllerHardware GetControllerHardwareType() override
    {
        return static_cast<TQ::VR::ControllerHardware>(family);
    }
    std::string GetControllerModelName(bool second) override { return second ? secondModel : firstModel; }
    bool IsHeadsetWorn() override { return headsetWorn; }
    glm::vec3 GetHeadPosition() override { return headPosition; }
    bool GetUserPresent() override { return userPresent; }
    bool GetUserPresentPrevious() override { return userPresentPrevious; }
    int GetTrackingSpace() override { return trackingSpace; }

    void PollEvents(TQ::VR::IVREventListener* listener) override
    {
        if (!listener)
            return;
        if (controllersChanged)
        {
            controllersChanged = false;
            listener->ControllersChanged(devices, first, second);
        }
        std::vector<Event> events;
        events.swap(pending);
        for (const Event& event : events)
        {
            switch (event.kind)
            {
            case Pressed:
                listener->ButtonPressed(event.controller, event.other, event.button);
                break;
            case Released:
                listener->ButtonReleased(event.controller, event.other, event.button);
                break;
            case Touched:
                listener->ButtonTouched(event.controller, event.other, event.button);
                break;
            case Untouched:
                listener->ButtonUntouched(event.controller, event.other, event.button);
                break;
            }
        }
    }

    // Two hand controllers, reported as hand 0 and hand 1 at the next poll.
    std::pair<std::shared_ptr<ScriptedController>, std::shared_ptr<ScriptedController>> AddHandControllers()
    {
        auto left = std::make_shared<ScriptedController>("left_controller", 0);
        auto right = std::make_shared<ScriptedController>("right_controller", 1);
        devices = {left, right};
        first = left;
        second = right;
        controllersChanged = true;
        return {left, right};
    }
    void Queue(EventKind kind, TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
               TQ::VR::IController::Button button)
    {
        pending.push_back({kind, std::move(controller), std::move(other), button});
    }

    int family;
    std::string firstModel;
    std::string secondModel;
    bool ready = true;
    int eyes = 1;
    bool headsetWorn = false;
    // The head in tracking space.
    glm::vec3 headPosition = glm::vec3(0.0f);
    bool userPresent = false;
    bool userPresentPrevious = false;
    // 0 standing, 1 seated, 2 raw.
    int trackingSpace = 1;
    TQ::VR::TrackedDeviceList devices;
    TQ::VR::IControllerPtr first;
    TQ::VR::IControllerPtr second;
    bool controllersChanged = false;
    std::vector<Event> pending;
};
} // namespace ZvTest
