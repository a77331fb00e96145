#pragma once

#include "tqframework/tqgui/GUIElement.h"

class GUIPointerDrag;

// Knob placement shared by the sliders. A knob's first layout anchor is its
// offset from the slider's left edge.
namespace GUISliderKnob
{
// The knob's place t in [0, 1] from its offset; 0 when the knob fills the track.
float OffsetToT(float offset, float knobHalfWidth, float sliderWidth);
// 0 for an empty range.
float ValueToT(float value, float min, float max);
void SetOffset(GUIElement* knob, float offset);
float GetOffset(const GUIElement* knob);
// The knob's centre measured from the slider's left edge.
float Centre(const GUIElement* knob);
float HalfWidth(const GUIElement* knob);
float Clamp(float x, float low, float high);

// Puts the knob's centre under the pointer, kept on the track (the pointer's x is
// clamped with it), and returns the knob's new t.
float Follow(GUIPointerDrag& drag, int pointer, GUIElement* knob, float sliderWidth);

// Fine adjustment of the scrubbing sliders: the scrubbed knob centre, per pointer.
struct ScrubState
{
    float scrubX[2] = {0.0f, 0.0f};
};
// Moves the knob by the pointer's last step, slowed by the pointer's distance
// beyond the slider's band, narrows it, and returns its new t.
float Scrub(ScrubState& state, const GUIPointerDrag& drag, int pointer, GUIElement* knob, float sliderWidth,
            float sliderHalfHeight);
// Gives a scrubbed knob its full width back.
void ResetAspect(GUIElement* knob);
} // namespace GUISliderKnob
