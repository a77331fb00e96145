#include "toolchain/components/ControllerModel.h"

#include "toolchain/toolfactory/ToolFactory.h"
#include "tqframework/tqvr/IController.h"

#include <pugixml.hpp>

#include <cstdlib>

namespace
{
std::string StringParameter(const ToolParameterMap& parameters, const char* name)
{
    return ToolFactory::GetParameter(parameters, name)->GetValue<std::string>();
}

glm::vec3 Vec3Parameter(const ToolParameterMap& parameters, const char* name)
{
    return ToolFactory::GetParameter(parameters, name)->GetValue<glm::vec3>();
}

bool StartsWith(const std::string& text, const char* prefix, size_t length)
{
    return text.compare(0, length, prefix) == 0;
}
} // namespace

namespace ControllerModelDescription
{
bool ParseInput(const std::string& text, MovingPart& part)
{
    part.inputKind = MovingPart::NoInput;
    if (StartsWith(text, "axis", 4))
    {
        part.inputKind = MovingPart::AnalogueAxis;
        // As atoi reads it: no digits give axis 0.
        part.axisIndex = std::atoi(text.c_str() + 4);
        return true;
    }
    if (!StartsWith(text, "button", 6))
        return true;
    const std::string name = text.substr(6);
    struct NamedButton
    {
        const char* name;
        int button;
    };
    static const NamedButton kButtons[] = {
        {"Menu", TQ::VR::IController::Menu},
        {"Grip", TQ::VR::IController::Grip},
        {"Touchpad", TQ::VR::IController::Pad},
        {"Trigger", TQ::VR::IController::Trigger},
    };
    for (const NamedButton& button : kButtons)
        if (name == button.name)
        {
            part.inputKind = MovingPart::ButtonInput;
            part.button = button.button;
            return true;
        }
    return false;
}

std::vector<std::string> Read(const pugi::xml_node& component, ControllerModel& model)
{
    std::vector<std::string> unknownButtons;
    const pugi::xml_node handle = component.child("handlePrimary");
    const ToolParameterMap parameters = ToolFactory::ReadParameters(handle);
    model.viveModel = StringParameter(parameters, "viveModel");
    model.oculusModelLeft = StringParameter(parameters, "oculusModelLeft");
    model.oculusModelRight = StringParameter(parameters, "oculusModelRight");
    model.windowsModelLeft = StringParameter(parameters, "windowsModelLeft");
    model.windowsModelRight = StringParameter(parameters, "windowsModelRight");
    model.reverbModelLeft = StringParameter(parameters, "reverbModelLeft");
    model.reverbModelRight = StringParameter(parameters, "reverbModelRight");
    if (ToolFactory::HasParameter(parameters, "indicator"))
        model.indicatorModel = StringParameter(parameters, "indicator");

    for (const pugi::xml_node element : handle.child("MovingParts").children("part"))
    {
        const ToolParameterMap partParameters = ToolFactory::ReadParameters(element);
        MovingPart part;
        part.nodeName = StringParameter(partParameters, "node");
        part.scale = ToolFactory::GetParameter(partParameters, "scale")->GetValue<float>();
        // Only the exact lower-case word rotates; anything else, "Rotate" included, slides.
        part.transformKind = StringParameter(partParameters, "transformType") == "rotate" ? MovingPart::Rotate
                                                                                          : MovingPart::Translate;
        const std::string input = StringParameter(partParameters, "input");
        if (!ParseInput(input, part))
            unknownButtons.push_back(input);
        if (ToolFactory::HasParameter(partParameters, "axis"))
            part.axis = Vec3Parameter(partParameters, "axis");
        else
            part.axis = Vec3Parameter(partParameters, "axis_x");
        part.axisY = Vec3Parameter(partParameters, "axis_y");
        model.parts.push_back(part);
    }

    for (const pugi::xml_node hidden : handle.children("node_to_hide"))
        model.nodesToHide.emplace_back(hidden.attribute("name").as_string(""));
    return unknownButtons;
}
} // namespace ControllerModelDescription
