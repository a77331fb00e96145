// Writes the engine's model files under the given assets folder:
//   zv_modelassets <assets folder>
#include "ModelFileWriter.h"

#include <boost/filesystem/operations.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using ModelFile::Node;

// A prop made of boxes: each named part is one box node under the model's top node.
struct BoxPart
{
    std::string name;
    glm::vec3 halfSize;
    glm::vec3 position;
    glm::vec4 color;
};

// Adds one box node per part to the model, each with its own colour material.
std::vector<Node> BoxNodes(ModelFile::Model& model, const std::vector<BoxPart>& parts)
{
    std::vector<Node> nodes;
    for (const BoxPart& part : parts)
    {
        const std::string geometry = part.name + "-mesh";
        const std::string material = part.name + "-material";
        const std::string effect = part.name + "-effect";
        model.effects[effect] = ModelFile::ColorEffect(part.color);
        model.materialEffects[material] = effect;
        model.geometries.push_back({geometry, {{ModelFile::MakeBox(part.halfSize), "surface"}}});
        Node node;
        node.name = part.name;
        node.geometry = geometry;
        node.materials["surface"] = material;
        node.translate = part.position;
        nodes.push_back(node);
    }
    return nodes;
}

ModelFile::Model BoxModel(const std::string& topName, const std::vector<BoxPart>& parts)
{
    ModelFile::Model model;
    Node top;
    top.name = topName;
    top.children = BoxNodes(model, parts);
    model.scene = ModelFile::SceneDocument({top});
    return model;
}

ModelFile::Model SphereModel()
{
    ModelFile::Model model;
    model.effects["Sphere-effect"] = ModelFile::ColorEffect(glm::vec4(1.0f));
    model.materialEffects["Sphere-material"] = "Sphere-effect";
    model.geometries.push_back({"Sphere-mesh", {{ModelFile::MakeSphere(0.5f, 12, 24), "surface"}}});
    Node sphere;
    sphere.name = "Sphere";
    sphere.geometry = "Sphere-mesh";
    sphere.materials["surface"] = "Sphere-material";
    model.scene = ModelFile::SceneDocument({sphere});
    return model;
}

const glm::vec4 kGrey(0.6f, 0.6f, 0.62f, 1.0f);
const glm::vec4 kDark(0.15f, 0.15f, 0.17f, 1.0f);
const glm::vec4 kWood(0.55f, 0.4f, 0.25f, 1.0f);
const glm::vec4 kRed(0.8f, 0.1f, 0.1f, 1.0f);
const glm::vec4 kGreen(0.1f, 0.7f, 0.2f, 1.0f);

// The watch: its case ("WatchBody"), the strap through it ("WatchBody2") and the four
// digits on the face, which show the digit 0 until the watch gives them the time.
ModelFile::Model WristwatchModel()
{
    ModelFile::Model model;
    Node top;
    top.name = "Wristwatch";
    top.children = BoxNodes(model, {{"WatchBody", {0.02f, 0.004f, 0.02f}, {0, 0, 0}, kDark},
                                    {"WatchBody2", {0.012f, 0.002f, 0.045f}, {0, -0.0015f, 0}, kDark}});
    ModelMaterialDesc digit = ModelFile::ColorEffect(glm::vec4(1.0f));
    for (int slot : {ModelMaterialDesc::Ambient, ModelMaterialDesc::Diffuse})
    {
        digit.params[slot].kind = ModelMaterialParam::Texture;
        digit.params[slot].texture = "7_segment_0.png";
    }
    const float across[] = {-0.012f, -0.004f, 0.004f, 0.012f};
    for (int i = 0; i < 4; ++i)
    {
        const std::string name = "segDisplay_" + std::to_string(i);
        // One material per digit: the watch gives each its own texture.
        model.effects[name + "-effect"] = digit;
        model.materialEffects[name + "-material"] = name + "-effect";
        model.geometries.push_back({name + "-mesh", {{ModelFile::MakeBox({0.004f, 0.001f, 0.007f}), "surface"}}});
        Node node;
        node.name = name;
        node.geometry = name + "-mesh";
        node.materials["surface"] = name + "-material";
        node.translate = glm::vec3(across[i], 0.0045f, 0.0f);
        top.children.push_back(node);
    }
    model.scene = ModelFile::SceneDocument({top});
    return model;
}

// A hand controller pointing along -z: the body with its glow shell, the parts that
// the tool list moves (trigger, thumbstick, menu button, grip), the touchpad contact
// marker, the touchpad dial's pad and arrow, the small screen the coordinate reader writes on, and the cut plane that
// the cut-plane tool shows at the tip under the family's node name.
ModelFile::Model ControllerModel(const std::string& topName, const glm::vec4& bodyColor, const std::string& cutPlane)
{
    const glm::vec3 bodyHalf(0.02f, 0.015f, 0.07f);
    const glm::vec3 bodyCentre(0.0f, 0.0f, 0.03f);
    return BoxModel(topName, {{"body", bodyHalf, bodyCentre, bodyColor},
                              {"body_highlight", bodyHalf + glm::vec3(0.002f), bodyCentre, bodyColor},
                              {"trigger", {0.006f, 0.012f, 0.008f}, {0.0f, -0.025f, -0.02f}, kDark},
                              {"thumbstick", {0.008f, 0.004f, 0.008f}, {0.0f, 0.019f, 0.0f}, kGrey},
                              {"track_pip_group1", {0.003f, 0.003f, 0.003f}, {0.0f, 0.025f, 0.0f}, kGreen},
                              {"button_menu", {0.004f, 0.002f, 0.004f}, {0.0f, 0.016f, 0.03f}, kGrey},
                              {"grip", {0.003f, 0.01f, 0.03f}, {0.021f, 0.0f, 0.05f}, kDark},
                              {"display", {0.014f, 0.001f, 0.02f}, {0.0f, 0.016f, 0.07f}, kGreen},
                              // The touchpad dial's parts, at the origin: the dials set their
                              // local matrices to pure turns.
                              {"trackpad", {0.012f, 0.012f, 0.0005f}, {0.0f, 0.0f, 0.0f}, kGrey},
                              {"arrow", {0.002f, 0.006f, 0.0005f}, {0.0f, 0.0f, 0.0f}, kGreen},
                              {cutPlane, {0.05f, 0.05f, 0.0005f}, {0.0f, 0.0f, -0.09f}, kGrey}});
}
// A viewer's pose: standing at position, heading degrees counter-clockwise from +y,
// looking pitch degrees down. The viewer looks along the node's -z axis.
Node ViewerPose(const std::string& name, const glm::vec3& position, float heading, float pitch)
{
    const glm::quat rotation = glm::angleAxis(glm::radians(heading), glm::vec3(0.0f, 0.0f, 1.0f)) *
                               glm::angleAxis(glm::radians(90.0f - pitch), glm::vec3(1.0f, 0.0f, 0.0f));
    Node node;
    node.name = name;
    node.translate = position;
    node.rotate = glm::vec4(glm::axis(rotation), glm::degrees(glm::angle(rotation)));
    return node;
}

// The poses of the intro fly-through, in the order of its key frames: around the
// project at the room's centre, with cuts between the second and third pair.
std::vector<Node> IntroCameraNodes()
{
    struct Pose
    {
        glm::vec3 position;
        float heading;
        float pitch;
    };
    const Pose poses[] = {
        {{0.0f, -4.0f, 1.6f}, 0.0f, 5.0f},    {{3.0f, -3.0f, 1.8f}, 45.0f, 10.0f},
        {{3.5f, 0.0f, 1.5f}, 90.0f, 5.0f},    {{0.0f, 4.0f, 2.5f}, 180.0f, 15.0f},
        {{-3.0f, 3.0f, 2.0f}, 225.0f, 10.0f}, {{-4.0f, 0.0f, 1.5f}, 270.0f, 5.0f},
        {{-2.5f, -2.5f, 1.2f}, 315.0f, 0.0f}, {{0.0f, -2.5f, 1.5f}, 0.0f, 0.0f},
        {{0.0f, -1.5f, 1.5f}, 0.0f, 0.0f},
    };
    std::vector<Node> nodes;
    for (size_t i = 0; i < std::size(poses); ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "Camera_%03d", int(i));
        nodes.push_back(ViewerPose(name, poses[i].position, poses[i].heading, poses[i].pitch));
    }
    return nodes;
}

// The meeting room, z up, 12 x 12 x 3 units around the origin. Its nodes stand
// directly under the model's root, since the room hides and shows them one by one:
// the walls (the +x wall twice: solid, and as a parapet under open windows), the
// ceiling lights, the floor and TV parts (the screen inside the frame "Box001"),
// two empty nodes marking the corners of the walking area, and the empty nodes
// "Camera_000" to "Camera_008" that hold the poses of the intro fly-through.
ModelFile::Model RoomModel()
{
    const glm::vec4 wall(0.78f, 0.77f, 0.74f, 1.0f);
    const glm::vec4 floor(0.45f, 0.42f, 0.4f, 1.0f);
    const glm::vec4 light(1.0f, 0.98f, 0.92f, 1.0f);
    ModelFile::Model model;
    std::vector<BoxPart> parts = {
        {"Plane014", {6.0f, 6.0f, 0.01f}, {0, 0, -0.01f}, floor},
        {"Ceiling", {6.0f, 6.0f, 0.01f}, {0, 0, 3.01f}, wall},
        {"wall_nx", {0.05f, 6.0f, 1.5f}, {-6.0f, 0, 1.5f}, wall},
        {"wall_py", {6.0f, 0.05f, 1.5f}, {0, 6.0f, 1.5f}, wall},
        {"wall_ny", {6.0f, 0.05f, 1.5f}, {0, -6.0f, 1.5f}, wall},
        {"wall_px001", {0.05f, 6.0f, 1.5f}, {6.0f, 0, 1.5f}, wall},
        {"wall_px002", {0.05f, 6.0f, 0.4f}, {6.0f, 0, 0.4f}, wall},
        {"Box001", {1.3f, 0.03f, 0.8f}, {0, 5.92f, 1.6f}, kDark},
        {"Box002", {0.6f, 0.2f, 0.25f}, {0, 5.75f, 0.25f}, kWood},
        {"Box003", {0.05f, 0.03f, 0.3f}, {0, 5.92f, 0.6f}, kDark},
        {"Plane007", {1.5f, 0.8f, 0.005f}, {0, 5.0f, 0.001f}, kGrey},
    };
    const char* lights[] = {"Object004", "Object006", "Object007", "Object008", "Object009", "Object010", "Object011"};
    for (int i = 0; i < 7; ++i)
        parts.push_back({lights[i], {0.5f, 0.5f, 0.01f}, {-4.5f + 1.5f * float(i), 0, 2.99f}, light});
    std::vector<Node> nodes = BoxNodes(model, parts);

    // The TV screen shows a picture: a textured material, whose texture the room replaces.
    ModelMaterialDesc screen = ModelFile::ColorEffect(glm::vec4(1.0f));
    for (int slot : {ModelMaterialDesc::Ambient, ModelMaterialDesc::Diffuse})
    {
        screen.params[slot].kind = ModelMaterialParam::Texture;
        screen.params[slot].texture = "noise.png";
    }
    model.effects["TV-effect"] = screen;
    model.materialEffects["TV-material"] = "TV-effect";
    model.geometries.push_back({"TV-mesh", {{ModelFile::MakeBox({1.2f, 0.01f, 0.7f}), "surface"}}});
    Node tv;
    tv.name = "TV";
    tv.geometry = "TV-mesh";
    tv.materials["surface"] = "TV-material";
    // In front of the frame, and part of it: the TV stays with the floor when the
    // rest of the room goes.
    tv.translate = glm::vec3(0, -0.04f, 0);
    for (Node& node : nodes)
        if (node.name == "Box001")
            node.children.push_back(tv);

    Node maximum;
    maximum.name = "WalkingDummyMax";
    maximum.translate = glm::vec3(5.0f, 5.0f, 0.0f);
    Node minimum;
    minimum.name = "WalkingDummyMin";
    minimum.translate = glm::vec3(-5.0f, -5.0f, 0.0f);
    nodes.push_back(maximum);
    nodes.push_back(minimum);
    for (const Node& camera : IntroCameraNodes())
        nodes.push_back(camera);
    model.scene = ModelFile::SceneDocument(nodes);
    return model;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <assets folder>\n", argv[0]);
        return 2;
    }
    const boost::filesystem::path assets(argv[1]);
    const std::vector<std::pair<std::string, ModelFile::Model>> models = {
        {"models/FlipMenu/Sphere.bdae", SphereModel()},
        {"models/FlipMenu/Hand.bdae",
         BoxModel("Hand", {{"Open", {0.04f, 0.01f, 0.05f}, {0, 0, 0}, kGrey},
                           {"Closed", {0.03f, 0.03f, 0.03f}, {0, 0, 0}, kGrey}})},
        {"models/FlipMenu/Podium.bdae", BoxModel("Podium", {{"Podium", {0.04f, 0.05f, 0.03f}, {0, 0, 0}, kWood}})},
        {"models/FlipMenu/Cut.bdae", BoxModel("Cut", {{"Cut", {0.05f, 0.002f, 0.05f}, {0, 0, 0}, kGrey}})},
        {"models/Microphone/Microphone.bdae",
         BoxModel("Microphone", {{"Body", {0.01f, 0.04f, 0.01f}, {0, 0, 0}, kDark},
                                 {"MicSign", {0.03f, 0.003f, 0.003f}, {0, 0, 0.012f}, kRed}})},
        {"models/Tablet/Tablet.bdae",
         BoxModel("Tablet", {{"Frame", {0.15f, 0.1f, 0.006f}, {0, 0, 0}, kDark},
                             {"Screen", {0.14f, 0.09f, 0.001f}, {0, 0, 0.0065f}, glm::vec4(1.0f)}})},
        {"models/Wristwatch/Wristwatch.bdae", WristwatchModel()},
        // The podium's button: the cap that takes the button's colour, on a white base and rim.
        {"models/Podium/Button.bdae",
         BoxModel("Button", {{"Sphere", {0.02f, 0.02f, 0.01f}, {0, 0, 0.02f}, kRed},
                             {"Cylinder", {0.03f, 0.03f, 0.005f}, {0, 0, 0}, glm::vec4(1.0f)},
                             {"Cylinder.001", {0.025f, 0.025f, 0.004f}, {0, 0, 0.009f}, glm::vec4(1.0f)}})},
        {"models/Podium/HalfSquareTorus.bdae",
         BoxModel("HalfSquareTorus", {{"Left", {0.01f, 0.05f, 0.01f}, {-0.05f, 0, 0}, kGrey},
                                      {"Top", {0.06f, 0.01f, 0.01f}, {0, 0.05f, 0}, kGrey},
                                      {"Right", {0.01f, 0.05f, 0.01f}, {0.05f, 0, 0}, kGrey}})},
        {"models/PlayPauseButton/PlayButton.bdae",
         BoxModel("PlayButton", {{"PlayButton", {0.02f, 0.02f, 0.005f}, {0, 0, 0}, kGreen}})},
        {"models/DroneCamera/CameraModel.bdae",
         BoxModel("CameraModel", {{"Body", {0.08f, 0.05f, 0.06f}, {0, 0, 0}, kDark},
                                  {"Lens", {0.03f, 0.03f, 0.03f}, {0, 0, 0.09f}, kGrey}})},
        {"models/RoundTable/RoundTable.bdae",
         BoxModel("RoundTable", {{"Top", {0.5f, 0.02f, 0.5f}, {0, 0.74f, 0}, kWood},
                                 {"Leg", {0.04f, 0.36f, 0.04f}, {0, 0.36f, 0}, kDark}})},
        {"models/ConferenceTable/ConferenceTable.bdae",
         BoxModel("ConferenceTable", {{"Top", {1.5f, 0.03f, 0.6f}, {0, 0.74f, 0}, kWood},
                                      {"Base", {1.2f, 0.35f, 0.2f}, {0, 0.36f, 0}, kDark}})},
        {"models/OfficeChair/OfficeChair.bdae",
         BoxModel("OfficeChair", {{"Seat", {0.25f, 0.04f, 0.25f}, {0, 0.45f, 0}, kDark},
                                  {"Back", {0.25f, 0.3f, 0.03f}, {0, 0.8f, -0.22f}, kDark},
                                  {"Stem", {0.03f, 0.2f, 0.03f}, {0, 0.2f, 0}, kGrey}})},
        {"models/Controllers/vive_controller.bdae", ControllerModel("ViveController", kDark, "Plane001")},
        {"models/Controllers/oculus_controller_left.bdae", ControllerModel("OculusLeft", kDark, "Plane001")},
        {"models/Controllers/oculus_controller_right.bdae", ControllerModel("OculusRight", kDark, "Plane001")},
        {"models/Controllers/windows_controller_left.bdae", ControllerModel("WindowsLeft", kGrey, "Plane001")},
        {"models/Controllers/windows_controller_right.bdae", ControllerModel("WindowsRight", kGrey, "Plane001")},
        {"models/Controllers/reverb_controller_left.bdae", ControllerModel("ReverbLeft", kGrey, "cutplane_group1")},
        {"models/Controllers/reverb_controller_right.bdae", ControllerModel("ReverbRight", kGrey, "cutplane_group1")},
        {"models/room/room_0_windows.bdae", RoomModel()},
    };
    for (const auto& [path, model] : models)
    {
        const boost::filesystem::path file = assets / path;
        boost::filesystem::create_directories(file.parent_path());
        if (!ModelFile::WriteFile(model, file.string()))
        {
            std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    return 0;
}
