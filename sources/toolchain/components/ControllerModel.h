#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <vector>

class SceneNode;

namespace pugi
{
class xml_node;
}

// One animated node of a controller model: a trigger, a stick or a button that
// follows one input of the controller.
struct MovingPart
{
    enum TransformKind : int
    {
        Rotate = 0,
        Translate = 1,
    };
    enum InputKind : int
    {
        NoInput = 0,
        AnalogueAxis = 1,
        ButtonInput = 2,
    };

    std::string nodeName;
    // Points into the loaded tree; null until the model loads or when it lacks the node.
    SceneNode* node = nullptr;
    // Radians of rotation, or distance of travel, per unit of input.
    float scale = 0.0f;
    // The rotation axis, or the direction of travel for the input's x value.
    glm::vec3 axis{0.0f};
    // The direction of travel for the input's y value.
    glm::vec3 axisY{0.0f};
    int transformKind = Translate;
    int inputKind = NoInput;
    int button = 0;
    // The node's own transform as loaded; every frame's motion starts from it.
    glm::mat4 restTransform{1.0f};
    int axisIndex = 0;
};

// The loaded controller model of a tool and the description it was loaded from.
struct ControllerModel
{
    std::shared_ptr<SceneNode> root;
    // The touchpad contact marker, the glow surface and the optional indicator.
    SceneNode* trackPip = nullptr;
    SceneNode* bodyHighlight = nullptr;
    SceneNode* indicator = nullptr;
    std::vector<MovingPart> parts;
    std::string viveModel;
    std::string oculusModelLeft;
    std::string oculusModelRight;
    std::string windowsModelLeft;
    std::string windowsModelRight;
    std::string reverbModelLeft;
    std::string reverbModelRight;
    std::string indicatorModel;
    std::vector<std::string> nodesToHide;
    // The touchpad is touched, so the contact marker shows.
    bool deviceState = false;
    bool highlighted = false;
};

namespace ControllerModelDescription
{
// Fills the model's file names, moving parts and hidden names from the
// "handlePrimary" child of a tool-list component element. Names of buttons that no
// controller has are returned; their parts stay unmoved.
std::vector<std::string> Read(const pugi::xml_node& component, ControllerModel& model);

// Sets the part's input from an "input" text: "axis<n>" reads analogue axis n,
// "button<Name>" the pressed bit of a button. False for a button name that is none
// of Menu, Grip, Touchpad and Trigger; the part then has no input.
bool ParseInput(const std::string& text, MovingPart& part);
} // namespace ControllerModelDescription
