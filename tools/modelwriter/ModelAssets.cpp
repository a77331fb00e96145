// Writes the engine's model files under the given assets folder:
//   zv_modelassets <assets folder>
#include "ModelFileWriter.h"

#include <boost/filesystem/operations.hpp>

#include <cstdio>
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

ModelFile::Model BoxModel(const std::string& topName, const std::vector<BoxPart>& parts)
{
    ModelFile::Model model;
    Node top;
    top.name = topName;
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
        top.children.push_back(node);
    }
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

// A hand controller pointing along -z: the body with its glow shell, the parts that
// the tool list moves (trigger, thumbstick, menu button, grip), the touchpad contact
// marker, the small screen the coordinate reader writes on, and the cut plane that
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
                              {cutPlane, {0.05f, 0.05f, 0.0005f}, {0.0f, 0.0f, -0.09f}, kGrey}});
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
        {"models/Wristwatch/Wristwatch.bdae",
         BoxModel("Wristwatch", {{"Case", {0.02f, 0.004f, 0.02f}, {0, 0, 0}, kDark},
                                 {"segDisplay_0", {0.004f, 0.001f, 0.007f}, {-0.012f, 0.0045f, 0}, kGreen},
                                 {"segDisplay_1", {0.004f, 0.001f, 0.007f}, {-0.004f, 0.0045f, 0}, kGreen},
                                 {"segDisplay_2", {0.004f, 0.001f, 0.007f}, {0.004f, 0.0045f, 0}, kGreen},
                                 {"segDisplay_3", {0.004f, 0.001f, 0.007f}, {0.012f, 0.0045f, 0}, kGreen}})},
        {"models/Podium/Button.bdae", BoxModel("Button", {{"Button", {0.03f, 0.01f, 0.03f}, {0, 0, 0}, kRed}})},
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
        {"models/room/room_0_windows.bdae",
         BoxModel("Room", {{"Floor", {6.0f, 0.05f, 6.0f}, {0, -0.05f, 0}, kGrey},
                           {"Windows", {6.0f, 1.0f, 0.02f}, {0, 1.5f, -6.0f}, glm::vec4(0.7f, 0.8f, 0.9f, 1.0f)},
                           {"TV", {1.0f, 0.6f, 0.03f}, {0, 1.6f, 5.9f}, kDark}})},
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
