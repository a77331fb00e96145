#include "tqframework/tqgui/GUISliderKnob.h"

#include "tqframework/tqgui/GUIPointerDrag.h"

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

float Follow(GUIPointerDrag& drag, int p, GUIElement* knob, float sliderWidth)
{
    const float h = HalfWidth(knob);
    const float x = Clamp(drag.GetX(p), h, sliderWidth - h);
    drag.SetX(p, x);
    SetOffset(knob, x - h);
    return OffsetToT(x - h, h, sliderWidth);
}

float Scrub(ScrubState& state, const GUIPointerDrag& drag, int p, GUIElement* knob, float sliderWidth,
            float sliderHalfHeight)
{
    const float h = HalfWidth(knob);
    const float pointerX = drag.GetX(p);
    const float dx = drag.GetDeltaX(p);
    const float s = sliderHalfHeight > 0.0f
                        ? std::max(std::fabs(drag.GetOffsetY(p) * (0.5f / sliderHalfHeight)) - 0.5f, 0.0f)
                        : 0.0f;
    const float f = std::min(s * 0.0625f, 0.9f);
    // Within the slider's band the knob stands under the pointer: a knob one move
    // ahead would run away from a mouse that moves in large steps and fall back on
    // the release.
    if (s > 0.0f)
        state.scrubX[p] += (1.0f - f) * dx;
    else
        state.scrubX[p] = pointerX;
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
