#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string>

template <typename T>
struct RenderParameter;

// The text of a slider row's value label: the value the shader receives, printed
// with three decimals and cut to five characters (0.5 is "0.500", 123.456 "123.4").
// A component outside the vector gives an empty text.
std::string FormatParameterValue(const RenderParameter<float>& parameter);
std::string FormatVec2ParameterValue(const RenderParameter<glm::vec2>& parameter, int component);
std::string FormatVec3ParameterValue(const RenderParameter<glm::vec3>& parameter, int component);
// The same cut for a plain number.
std::string FormatValueLabel(float value);
// The whole printed text, trailing blank included ("0.250 ").
std::string FormatLongValueLabel(float value);
// Whether values of the sample type show as whole grey levels (eight- and sixteen-bit).
bool IsIntegerDataType(int dataType);
// The value as a grey level of the sample type: times 255 or 65535, rounded half away
// from zero.
std::string FormatIntegerValueLabel(float value, int dataType);
