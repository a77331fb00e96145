#pragma once

// The skeleton tool's radius dial as its scene shows it: a slot value whose radius
// in the room is the value times SWCRadiusDial::kStep.
class ISWCRadiusDial
{
public:
    static constexpr float kStep = 0.003f;
    // The slot value that gives a room radius back: 1 / kStep.
    static constexpr float kInverseStep = 333.33334f;

    virtual ~ISWCRadiusDial() = default;
    virtual int GetRadiusValue() const = 0;
    // Turns the dial to the slot of that value.
    virtual void SetRadiusValue(int value) = 0;
};
