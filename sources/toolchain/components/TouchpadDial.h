#pragma once

#include "tqframework/tqvr/IController.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

// A rotary selector on the touchpad: one or two concentric rings of equal slots whose
// position follows the finger circling the pad. A slot change pulses the controller
// and calls the callback. A ring keeps spinning after the finger lifts when it has
// inertia, and an untouched ring drifts to the centre of its slot.
//
// A plain value owned by a tool component: the owner sets the slot counts (and wrap,
// inertia, start angle, callback), arms it with BeginTouch, disarms it by clearing
// m_touching, calls Update once per frame and reads the fields directly.
template <int N>
class TouchpadDial
{
    static_assert(N == 1 || N == 2, "a dial has one or two rings");

public:
    TouchpadDial()
    {
        for (int i = 0; i < N; ++i)
            m_inertia[i] = true;
    }

    // Arms the dial; the first sample measures the turn from this direction, so a
    // touch alone does not turn the ring.
    void BeginTouch(const TQ::VR::IControllerPtr& controller)
    {
        m_touching = true;
        if (!controller || controller->GetAxes().empty())
            return;
        const glm::vec2 pad = controller->GetAxes()[0];
        const float length = glm::length(pad);
        m_lastDirection = length > 0.001f ? pad / length : pad;
    }

    void Update(const TQ::VR::IControllerPtr& controller, float dt)
    {
        const int a = m_activeRing;
        m_delta = 0.0f;
        m_moved = false;

        if (m_touching && controller && !controller->GetAxes().empty())
        {
            const glm::vec2 pad = controller->GetAxes()[0];
            const float r = glm::length(pad);
            if (r > 0.3f)
            {
                const glm::vec2 d = pad / r;
                // The sine of the turn from the last direction; counter-clockwise is positive.
                const float turn = m_lastDirection.x * d.y - m_lastDirection.y * d.x;
                m_delta += 0.4f * std::asin(std::clamp(turn, -1.0f, 1.0f));
                m_lastDirection = d;
                m_moved = true;
            }
            else if (r > 0.01f)
            {
                m_lastDirection = pad / r;
                m_velocity[a] *= 0.9f;
            }
        }

        m_angle[a] += m_delta;

        if (m_moved)
        {
            if (dt > 0.0f)
                m_velocity[a] = 0.3f * m_delta / dt + 0.7f * m_velocity[a];
        }
        else if (m_inertia[a])
        {
            m_velocity[a] *= 0.99f;
            m_angle[a] += dt * m_velocity[a];
        }

        for (int i = 0; i < N; ++i)
            SettleRing(i, controller, dt);

        const float oldSwitch = m_switchAngle;
        if (m_targetRing % 2 != 0)
            m_switchAngle = std::min(m_switchAngle + 0.1f, kPi);
        else
            m_switchAngle = std::max(m_switchAngle - 0.1f, 0.0f);
        if ((oldSwitch - kHalfPi) * (m_switchAngle - kHalfPi) < 0.0f)
            m_activeRing = m_targetRing;
    }

    // The width of one slot of a ring in radians.
    float SlotWidth(int ring) const { return kTwoPi / float(m_slotCount[ring]); }

    float m_angle[N] = {};
    float m_velocity[N] = {};
    int32_t m_slotCount[N] = {};
    int32_t m_currentSlot[N] = {};
    bool m_inertia[N] = {};
    bool m_wrap = true;
    // This frame's touch turned the active ring.
    bool m_moved = false;
    // The turn of this frame's touch, radians.
    float m_delta = 0.0f;
    bool m_touching = false;
    glm::vec2 m_lastDirection{0.0f};
    int32_t m_activeRing = 0;
    int32_t m_targetRing = 0;
    // The ring-switch animation, 0 to pi; the active ring changes as it crosses pi/2.
    float m_switchAngle = 0.0f;
    std::function<void()> m_onSlotChanged;

private:
    static constexpr float kPi = 3.14159265358979f;
    static constexpr float kHalfPi = kPi / 2.0f;
    static constexpr float kTwoPi = kPi * 2.0f;

    void SettleRing(int i, const TQ::VR::IControllerPtr& controller, float dt)
    {
        if (m_slotCount[i] <= 0)
            return;
        const float count = float(m_slotCount[i]);
        const float w = kTwoPi / count;
        float u = m_angle[i] / w;
        if (m_wrap)
            u = (u + count) - count * std::floor((u + count) / count);
        else
            u = std::min(std::max(u, 0.0f), count - 1.0f);
        // Rounding in the wrap can land exactly on the count.
        if (u >= count)
            u = 0.0f;
        m_angle[i] = u * w;
        const int32_t s = int32_t(std::floor(u));
        const float f = u - float(s);

        if (!m_touching)
        {
            if (f < 0.49f)
                m_angle[i] += 2.0f * dt;
            else if (f > 0.51f)
                m_angle[i] -= 2.0f * dt;
        }

        if (controller && s != m_currentSlot[i])
        {
            m_currentSlot[i] = s;
            controller->SetVibration(0.5f, 0);
            if (m_onSlotChanged)
                m_onSlotChanged();
        }
    }
};
