#include "toolchain/toolfactory/ToolFactory.h"

#include "tqframework/tqparameterreader.h"

#include <glm/gtc/type_ptr.hpp>
#include <pugixml.hpp>

#include <algorithm>

namespace
{
// The leading numbers of the text into the first elements; elements that the text
// has no number for keep their value.
void ReadNumbers(const std::string& text, float* elements, size_t count)
{
    const std::vector<std::string> numbers = SplitOnWhitespace(text);
    const size_t present = std::min(count, numbers.size());
    for (size_t i = 0; i < present; ++i)
        ParameterReader(numbers[i]).GetFloat(elements[i]);
}

template <class T>
std::shared_ptr<ToolParameter> MakeParameter(const std::string& name, const std::string& type, T value)
{
    return std::make_shared<TypedToolParameter<T>>(name, type, std::move(value));
}

template <class T>
std::shared_ptr<ToolParameter> MakeNumbersParameter(const std::string& name, const std::string& type,
                                                    const std::string& text, T value)
{
    ReadNumbers(text, glm::value_ptr(value), sizeof(T) / sizeof(float));
    return MakeParameter(name, type, value);
}
} // namespace

std::shared_ptr<ToolParameter> ToolFactory::ParseParameter(const pugi::xml_node& element)
{
    const std::string name = element.attribute("name").as_string("");
    const std::string text = element.attribute("value").as_string("");
    const std::string type = element.attribute("type").as_string("");
    const ParameterReader reader(text);

    if (type == "int")
    {
        int value = 0;
        return MakeParameter(name, type, reader.GetInt(value));
    }
    if (type == "float")
    {
        float value = 0.0f;
        return MakeParameter(name, type, reader.GetFloat(value));
    }
    if (type == "string")
        return MakeParameter(name, type, text);
    if (type == "vec2")
        return MakeNumbersParameter(name, type, text, glm::vec2(0.0f));
    if (type == "vec3")
        return MakeNumbersParameter(name, type, text, glm::vec3(0.0f));
    if (type == "vec4")
        return MakeNumbersParameter(name, type, text, glm::vec4(0.0f));
    if (type == "quat")
    {
        // Written w first; missing numbers keep the identity's.
        float wxyz[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        ReadNumbers(text, wxyz, 4);
        return MakeParameter(name, type, glm::quat(wxyz[0], wxyz[1], wxyz[2], wxyz[3]));
    }
    if (type == "mat3")
        return MakeNumbersParameter(name, type, text, glm::mat3(1.0f));
    if (type == "mat4")
        return MakeNumbersParameter(name, type, text, glm::mat4(1.0f));
    return nullptr;
}

ToolParameterMap ToolFactory::ReadParameters(const pugi::xml_node& element)
{
    ToolParameterMap parameters;
    for (const pugi::xml_node child : element.children("parameter"))
        parameters[child.attribute("name").as_string("")] = ParseParameter(child);
    return parameters;
}

const ToolParameter* ToolFactory::GetParameter(const ToolParameterMap& parameters, const std::string& name)
{
    const auto found = parameters.find(name);
    if (found == parameters.end() || !found->second)
        return &s_emptyParameter;
    return found->second.get();
}

bool ToolFactory::HasParameter(const ToolParameterMap& parameters, const std::string& name)
{
    return parameters.find(name) != parameters.end();
}

TypedToolParameter<glm::vec4>* ToolFactory::MakeStringParameter(const std::string& text)
{
    glm::vec4 value(0.0f);
    ReadNumbers(text, glm::value_ptr(value), 4);
    return new TypedToolParameter<glm::vec4>("", "", value);
}
