#include "foundation/voxels/renderschemes/RenderSchemeFile.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqparameterreader.h"

#include <pugixml.hpp>

#include <cmath>

namespace
{
using Render = RenderSchemes::Render;

void ReadNumber(const pugi::xml_node& element, const char* attribute, float& value)
{
    ParameterReader(element.attribute(attribute).as_string()).GetFloat(value);
}
void ReadNumber(const pugi::xml_node& element, const char* attribute, glm::vec2& value)
{
    ParameterReader(element.attribute(attribute).as_string()).GetVec2(value);
}
void ReadNumber(const pugi::xml_node& element, const char* attribute, glm::vec3& value)
{
    ParameterReader(element.attribute(attribute).as_string()).GetVec3(value);
}
void ReadNumber(const pugi::xml_node& element, const char* attribute, glm::vec4& value)
{
    ParameterReader(element.attribute(attribute).as_string()).GetVec4(value);
}

// The default is written in the linear domain (with unit, as the amount above
// e^min); the slider keeps its logarithm.
template <typename T>
RenderParameter<T> ParseParameter(const pugi::xml_node& element)
{
    RenderParameter<T> parameter;
    parameter.name = element.attribute("name").as_string();
    parameter.uniform = element.attribute("uniform").as_string();
    parameter.logScale = element.attribute("logScale").as_bool();
    parameter.isDouble = element.attribute("double").as_bool();
    parameter.unit = element.attribute("unit").as_bool();
    parameter.multiChannel = element.attribute("multiChannel").as_bool();
    ReadNumber(element, "min", parameter.min);
    ReadNumber(element, "max", parameter.max);
    ReadNumber(element, "default", parameter.value);
    if (parameter.logScale)
        parameter.value = parameter.unit ? glm::log(glm::exp(parameter.min) + parameter.value) : glm::log(parameter.value);
    return parameter;
}

Render::Option ParseOption(const pugi::xml_node& element)
{
    Render::Option option;
    option.name = element.attribute("name").as_string();
    option.text = element.attribute("text").as_string();
    option.icon = element.attribute("icon").as_string();
    option.defines = element.attribute("defines").as_string();
    option.hideif = element.attribute("hideif").as_string();
    option.addDivider = element.attribute("addDivider").as_string();
    return option;
}
} // namespace

std::vector<Render::Option> RenderSchemeFile::ParseGlobalOptions(const pugi::xml_node& root)
{
    std::vector<Render::Option> globals;
    for (pugi::xml_node element : root.children("global_option"))
    {
        Render::Option option;
        option.name = element.attribute("name").as_string();
        option.defines = element.attribute("defines").as_string();
        globals.push_back(option);
    }
    return globals;
}

Render RenderSchemeFile::ParseRender(const pugi::xml_node& element)
{
    const pugi::xml_node defines = element.child("defaultDefines");
    Render render(element.attribute("name").as_string(), element.attribute("fshader").as_string(),
                  element.attribute("vshader").as_string(), defines ? defines.attribute("list").as_string() : "");
    for (pugi::xml_node parameter : element.children("parameter"))
    {
        const std::string type = parameter.attribute("type").as_string();
        if (type == "float")
            render.GetFloatVect().push_back(ParseParameter<float>(parameter));
        else if (type == "vec2")
            render.GetVect2().push_back(ParseParameter<glm::vec2>(parameter));
        else if (type == "vec3")
            render.GetVect3().push_back(ParseParameter<glm::vec3>(parameter));
        else if (type == "vec4")
            render.GetVect4().push_back(ParseParameter<glm::vec4>(parameter));
    }
    for (pugi::xml_node option : element.children("option"))
        render.GetOptions().push_back(ParseOption(option));

    std::map<std::string, Render::Rule> rules;
    for (pugi::xml_node ruleElement : element.children("option_rule"))
    {
        Render::Rule rule;
        rule.condition = ruleElement.attribute("condition").as_string();
        for (pugi::xml_node active : ruleElement.children("active"))
            rule.activated.push_back(active.attribute("name").as_string());
        for (pugi::xml_node inactive : ruleElement.children("inactive"))
            rule.deactivated.push_back(inactive.attribute("name").as_string());
        // A later rule for the same option replaces the earlier one.
        rules[rule.condition] = rule;
    }
    render.SetOptionsAndRules(render.GetOptions(), rules);
    return render;
}

void RenderSchemes::OpenSchemeFile(const char* path)
{
    const std::string file = path ? path : "";
    LogMessage(LogInfo, "Reading SchemeFile: %s", file.c_str());
    TQ::FileHandle handle = TQ::FileSystem::OpenFile(file, TQ::IFile::FILE_READ, TQ::Location::Resources);
    if (!handle.Valid())
    {
        LogMessage(LogError, "Missing file: %s", file.c_str());
        ZVLOG_LOCATION();
        return;
    }
    const std::string text = handle.ReadAll();
    pugi::xml_document document;
    document.load_buffer(text.data(), text.size());
    const pugi::xml_node root = document.first_child();
    if (!root)
    {
        LogMessage(LogError, "No root node in document!");
        ZVLOG_LOCATION();
        return;
    }

    const std::vector<Render::Option> globals = RenderSchemeFile::ParseGlobalOptions(root);
    LogMessage(LogInfo, "loading: renderArray");
    for (pugi::xml_node element : root.children("render"))
    {
        LogMessage(LogInfo, "render: %s", element.attribute("name").as_string());
        SchemeRenders().push_back(RenderSchemeFile::ParseRender(element));
    }
    for (Render& render : SchemeRenders())
        render.Reload(globals);

    RenderSchemeFile::LoadBuiltInColorMaps();
    RenderSchemeFile::LoadPngColorMaps();
}
