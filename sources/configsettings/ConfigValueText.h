#pragma once

#include <glm/ext/quaternion_float.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>

// The "value" texts of the configuration files, one pair per variable type.
// Vectors, quaternions and matrices are space-separated "%f" numbers (a quaternion
// w first, matrices column by column). Reading changes only the components whose
// number is present, so the caller decides what a short text leaves behind.
namespace ConfigValueText
{
std::string ToText(bool value);
std::string ToText(int value);
std::string ToText(float value);
std::string ToText(const glm::vec2& value);
std::string ToText(const glm::vec3& value);
std::string ToText(const glm::vec4& value);
std::string ToText(const glm::quat& value);
std::string ToText(const glm::mat3& value);
std::string ToText(const glm::mat4& value);
std::string ToText(const std::string& value);

void FromText(const std::string& text, bool& value);
void FromText(const std::string& text, int& value);
void FromText(const std::string& text, float& value);
void FromText(const std::string& text, glm::vec2& value);
void FromText(const std::string& text, glm::vec3& value);
void FromText(const std::string& text, glm::vec4& value);
void FromText(const std::string& text, glm::quat& value);
void FromText(const std::string& text, glm::mat3& value);
void FromText(const std::string& text, glm::mat4& value);
void FromText(const std::string& text, std::string& value);
} // namespace ConfigValueText
