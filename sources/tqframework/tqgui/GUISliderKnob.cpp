#include "tqframework/tqgui/GUISliderKnob.h"

#include <algorithm>
#include <cmath>

namespace GUISliderKnob
{
float OffsetToT(float offset, float knobHalfWidth, float sliderWidth)
{
    const float track = sliderWidth - 2.0f * knobHalfWidth;
    return track > 0.0f ? offset / track : 0.0f;
}

float ValueToT(float value, float min, float max)
{
    return max != min ? (value - min) / (max - min) : 0.0f;
}

void SetOffset(GUIElement* knob, float offset)
{
    if (knob && !knob->GetLayoutAnchors().empty())
        knob->GetLayoutAnchors().front().value = offset;
}

float GetOffset(const GUIElement* knob)
{
    return knob && !knob->GetLayoutAnchors().empty() ? knob->GetLayoutAnchors().front().value : 0.0f;
}

float HalfWidth(const GUIElement* knob)
{
    return knob ? knob->GetHalfSize().x : 0.0f;
}

float Centre(const GUIElement* knob)
{
    return GetOffset(knob) + HalfWidth(knob);
}

float Clamp(float x, float low, float high)
{
    // A knob wider than its track sits at the left end.
    return std::max(low, std::min(x, high));
}

float Scrub(ScrubState& state, int p, float pointerX, GUIElement* knob, float sliderWidth, float sliderHalfHeight)
{
    const float h = HalfWidth(knob);
    const float dx = pointerX - state.previousX[p];
    const float s = sliderHalfHeight > 0.0f
                        ? std::max(std::fabs(state.offsetY[p] * (0.5f / sliderHalfHeight)) - 0.5f, 0.0f)
                        : 0.0f;
    const float f = std::min(s * 0.0625f, 0.9f);
    if (s > 0.0f)
        state.scrubX[p] += (1.0f - f) * dx;
    else
        state.scrubX[p] = pointerX + dx;
    if (knob)
        knob->SetLayoutAnchor(LayoutAnchor::ConstAspect, LayoutAnchor::Pt, 1.0f - f);
    state.scrubX[p] = Clamp(state.scrubX[p], h, sliderWidth - h);
    SetOffset(knob, state.scrubX[p] - h);
    return OffsetToT(state.scrubX[p] - h, h, sliderWidth);
}

void ResetAspect(GUIElement* knob)
{
    if (knob)
        knob->SetLayoutAnchor(LayoutAnchor::ConstAspect, LayoutAnchor::Pt, 1.0f);
}
} // namespace GUISliderKnob
