#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <map>
#include <memory>
#include <string>
#include <type_traits>

// One named setting of a component, read from a "parameter" element of the tool
// list. A plain ToolParameter holds no value: it stands for a missing setting.
class ToolParameter
{
public:
    ToolParameter() = default;
    ToolParameter(std::string name, std::string type) : m_name(std::move(name)), m_type(std::move(type)) {}
    virtual ~ToolParameter() = default;

    virtual bool IsEmpty() const { return true; }

    const std::string& GetName() const { return m_name; }
    const std::string& GetType() const { return m_type; }

    // The value as the kind T; a parameter of another kind, or none, gives T's zero.
    template <class T>
    T GetValue() const;

private:
    std::string m_name;
    std::string m_type;
};

// A setting of one value kind: int, float, std::string, the glm vectors vec2 to vec4,
// quat, mat3 or mat4.
template <class T>
class TypedToolParameter : public ToolParameter
{
public:
    TypedToolParameter(std::string name, std::string type, T value)
        : ToolParameter(std::move(name), std::move(type)), m_value(std::move(value))
    {
    }

    bool IsEmpty() const override { return false; }

    T m_value;
};

using ToolParameterMap = std::map<std::string, std::shared_ptr<ToolParameter>>;

// What a lookup of a missing name yields.
extern const ToolParameter s_emptyParameter;

namespace ToolParameterValues
{
// All components 0: what a consumer reads where the kind it expects is absent.
template <class T>
T Zero()
{
    if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>)
        return T{};
    else if constexpr (std::is_same_v<T, glm::quat>)
        return glm::quat(0.0f, 0.0f, 0.0f, 0.0f);
    else
        return T(0.0f);
}
} // namespace ToolParameterValues

template <class T>
T ToolParameter::GetValue() const
{
    if (const auto* typed = dynamic_cast<const TypedToolParameter<T>*>(this))
        return typed->m_value;
    return ToolParameterValues::Zero<T>();
}
