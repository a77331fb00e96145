#pragma once

#include <glm/fwd.hpp>

#include <string>
#include <vector>

// The text form of every typed value in configuration and document files. Floats
// are "%f", vectors and quaternions (w first) their components joined by single
// spaces, matrices their elements column by column, booleans "True" or "False".
// Readers take the leading number of each token and give 0 for what they cannot
// read, including components the text lacks.
class ParameterReader
{
public:
    ParameterReader() = default;
    ParameterReader(std::string text) : m_string(std::move(text)) {}

    int GetInt(int& value) const;
    float GetFloat(float& value) const;
    // True for "True" or "1"; any text other than those two, "False" or "0" is
    // also reported by an assertion.
    void GetBool(bool& value) const;
    void GetString(std::string& value) const;
    void GetVec2(glm::vec2& value) const;
    void GetVec3(glm::vec3& value) const;
    void GetVec4(glm::vec4& value) const;
    void GetQuat(glm::quat& value) const;
    void GetMat3(glm::mat3& value) const;
    void GetMat4(glm::mat4& value) const;
    // How many white-space-separated tokens the text holds.
    int GetComponentCount() const;

    static std::string SetInt(int value);
    static std::string SetFloat(float value);
    static std::string SetBool(bool value);
    static std::string SetVec2(const glm::vec2& value);
    static std::string SetVec3(const glm::vec3& value);
    static std::string SetVec4(const glm::vec4& value);
    static std::string SetQuat(const glm::quat& value);
    static std::string SetMat3(const glm::mat3& value);
    static std::string SetMat4(const glm::mat4& value);

private:
    std::string m_string;
};

// The tokens of a text split at runs of spaces, tabs and line ends; white space at
// either end gives no empty token.
std::vector<std::string> SplitOnWhitespace(const std::string& text);
