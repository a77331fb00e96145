#include "toolchain/components/ControllerModel.h"

#include "support/LogCapture.h"
#include "toolchain/Tool.h"
#include "toolchain/components/DefaultToolScene.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

namespace
{
pugi::xml_document Parse(const std::string& text)
{
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(text.c_str()));
    return document;
}

std::string Part(const std::string& parameters)
{
    return "<part>" + parameters + "</part>";
}

std::string Parameter(const char* name, const char* value, const char* type)
{
    return std::string("<parameter name=\"") + name + "\" value=\"" + value + "\" type=\"" + type + "\"/>";
}
} // namespace

TEST(ControllerModelDescription, ReadsTheModelFilesPartsAndHiddenNamesInDocumentOrder)
{
    const pugi::xml_document document = Parse(
        "<component class=\"DefaultToolScene\"><handlePrimary>" + Parameter("viveModel", "vive.bdae", "string") +
        Parameter("oculusModelLeft", "ol.bdae", "string") + Parameter("oculusModelRight", "or.bdae", "string") +
        Parameter("windowsModelLeft", "wl.bdae", "string") + Parameter("windowsModelRight", "wr.bdae", "string") +
        Parameter("reverbModelLeft", "rl.bdae", "string") + Parameter("reverbModelRight", "rr.bdae", "string") +
        Parameter("indicator", "arrow.bdae", "string") + "<MovingParts>" +
        Part(Parameter("node", "first", "string")) + Part(Parameter("node", "second", "string")) +
        "</MovingParts><node_to_hide name=\"display\"/><node_to_hide name=\"logo\"/></handlePrimary></component>");

    ControllerModel model;
    EXPECT_TRUE(ControllerModelDescription::Read(document.first_child(), model).empty());
    EXPECT_EQ(model.viveModel, "vive.bdae");
    EXPECT_EQ(model.oculusModelLeft + " " + model.oculusModelRight, "ol.bdae or.bdae");
    EXPECT_EQ(model.windowsModelLeft + " " + model.windowsModelRight, "wl.bdae wr.bdae");
    EXPECT_EQ(model.reverbModelLeft + " " + model.reverbModelRight, "rl.bdae rr.bdae");
    EXPECT_EQ(model.indicatorModel, "arrow.bdae");
    ASSERT_EQ(model.parts.size(), 2u);
    EXPECT_EQ(model.parts[0].nodeName, "first");
    EXPECT_EQ(model.parts[1].nodeName, "second");
    EXPECT_EQ(model.parts[0].node, nullptr);
    EXPECT_EQ(model.nodesToHide, (std::vector<std::string>{"display", "logo"}));
}

TEST(ControllerModelDescription, WithoutADescriptionNothingIsNamed)
{
    const pugi::xml_document document = Parse("<component class=\"DefaultToolScene\"/>");
    ControllerModel model;
    EXPECT_TRUE(ControllerModelDescription::Read(document.first_child(), model).empty());
    EXPECT_EQ(model.viveModel + model.oculusModelLeft + model.oculusModelRight + model.windowsModelLeft +
                  model.windowsModelRight + model.reverbModelLeft + model.reverbModelRight + model.indicatorModel,
              "");
    EXPECT_TRUE(model.parts.empty());
    EXPECT_TRUE(model.nodesToHide.empty());
}

TEST(ControllerModelDescription, EachPartTakesItsMotionAndInputFromItsParameters)
{
    struct Case
    {
        const char* what;
        std::string parameters;
        int transformKind;
        int inputKind;
        int axisIndex;
        int button;
        float scale;
        glm::vec3 axis;
        glm::vec3 axisY;
    };
    const glm::vec3 zero(0.0f);
    const std::vector<Case> cases = {
        {"exactly rotate turns",
         Parameter("transformType", "rotate", "string") + Parameter("input", "axis1", "string") +
             Parameter("scale", "0.5", "float") + Parameter("axis", "1 0 0", "vec3"),
         MovingPart::Rotate, MovingPart::AnalogueAxis, 1, 0, 0.5f, {1, 0, 0}, zero},
        {"a capital R slides", Parameter("transformType", "Rotate", "string"), MovingPart::Translate,
         MovingPart::NoInput, 0, 0, 0.0f, zero, zero},
        {"no type slides; axis_x and axis_y give the directions",
         Parameter("input", "axis", "string") + Parameter("axis_x", "0 1 0", "vec3") +
             Parameter("axis_y", "0 0 1", "vec3"),
         MovingPart::Translate, MovingPart::AnalogueAxis, 0, 0, 0.0f, {0, 1, 0}, {0, 0, 1}},
        {"axis wins over axis_x", Parameter("axis", "1 0 0", "vec3") + Parameter("axis_x", "0 1 0", "vec3"),
         MovingPart::Translate, MovingPart::NoInput, 0, 0, 0.0f, {1, 0, 0}, zero},
        {"the trigger", Parameter("input", "buttonTrigger", "string"), MovingPart::Translate,
         MovingPart::ButtonInput, 0, TQ::VR::IController::Trigger, 0.0f, zero, zero},
        {"the menu button", Parameter("input", "buttonMenu", "string"), MovingPart::Translate, MovingPart::ButtonInput,
         0, TQ::VR::IController::Menu, 0.0f, zero, zero},
        {"the grip", Parameter("input", "buttonGrip", "string"), MovingPart::Translate, MovingPart::ButtonInput, 0,
         TQ::VR::IController::Grip, 0.0f, zero, zero},
        {"the touchpad", Parameter("input", "buttonTouchpad", "string"), MovingPart::Translate,
         MovingPart::ButtonInput, 0, TQ::VR::IController::Pad, 0.0f, zero, zero},
        {"axis numbers read as atoi reads them", Parameter("input", "axis12x", "string"), MovingPart::Translate,
         MovingPart::AnalogueAxis, 12, 0, 0.0f, zero, zero},
        {"any other input is none", Parameter("input", "Trigger", "string"), MovingPart::Translate,
         MovingPart::NoInput, 0, 0, 0.0f, zero, zero},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const pugi::xml_document document = Parse("<component><handlePrimary><MovingParts>" + Part(c.parameters) +
                                                  "</MovingParts></handlePrimary></component>");
        ControllerModel model;
        EXPECT_TRUE(ControllerModelDescription::Read(document.first_child(), model).empty());
        ASSERT_EQ(model.parts.size(), 1u);
        const MovingPart& part = model.parts.front();
        EXPECT_EQ(part.transformKind, c.transformKind);
        EXPECT_EQ(part.inputKind, c.inputKind);
        if (c.inputKind == MovingPart::AnalogueAxis)
        {
            EXPECT_EQ(part.axisIndex, c.axisIndex);
        }
        if (c.inputKind == MovingPart::ButtonInput)
        {
            EXPECT_EQ(part.button, c.button);
        }
        EXPECT_FLOAT_EQ(part.scale, c.scale);
        EXPECT_EQ(part.axis, c.axis);
        EXPECT_EQ(part.axisY, c.axisY);
        EXPECT_EQ(part.restTransform, glm::mat4(1.0f));
    }
}

TEST(ControllerModelDescription, AButtonNoControllerHasLeavesItsPartStillWithOneWarning)
{
    const pugi::xml_document document = Parse(
        "<component><handlePrimary><MovingParts>" + Part(Parameter("input", "buttonJoystick", "string")) +
        Part(Parameter("input", "buttonA", "string")) + Part(Parameter("input", "buttonTrigger", "string")) +
        "</MovingParts></handlePrimary></component>");
    ControllerModel model;
    EXPECT_EQ(ControllerModelDescription::Read(document.first_child(), model),
              (std::vector<std::string>{"buttonJoystick", "buttonA"}));
    ASSERT_EQ(model.parts.size(), 3u);
    EXPECT_EQ(model.parts[0].inputKind, MovingPart::NoInput);
    EXPECT_EQ(model.parts[1].inputKind, MovingPart::NoInput);
    EXPECT_EQ(model.parts[2].inputKind, MovingPart::ButtonInput);

    // The scene reports them once, when it reads its description.
    Tool tool(nullptr, "tool");
    DefaultToolScene* scene = tool.AddComponent<DefaultToolScene>();
    ZvTest::LogCapture log;
    scene->Init(document.first_child());
    EXPECT_EQ(log.Text(), "W: Controller parts driven by unknown inputs stay still: 'buttonJoystick', 'buttonA'\n");
}
