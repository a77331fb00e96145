#include "toolchain/ControllerLabel.h"

#include "configsettings/ConfigManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "sharedconstants/VirtualDisplayViews.h"
#include "toolchain/ControllerLabelHost.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqfilesystem/ResourceXml.h"
#include "tqframework/tqparameterreader.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <pugixml.hpp>

#include <array>

namespace
{
const std::string kMenu = "_menu";
const std::string kGrip = "_grip";
const std::string kTriggerLabelSuffix = "_trigger";
const std::string kDial = "_dial";
const std::string kFace = "_face";
// The order in which an open radial menu's labels are drawn.
const std::array<std::string, 9> kRadialSuffixes = {
    "_up", "_down", "_left", "_right", "_upRight", "_upLeft", "_downRight", "_downLeft", "_center",
};
const std::string kRadialDevice = "radialMenu";

constexpr float kLabelVertexSize = 0.00065f;
const glm::ivec4 kLabelVertexColour(255, 0, 0, 255);
constexpr float kLeaderLineSize = 0.0005f;
const glm::ivec4 kLeaderLineColour(255, 255, 255, 10);

constexpr int kOculusHardware = 1;
constexpr int kWindowsHardware = 2;
constexpr int kReverbHardware = 3;

// The name under which a controller family's offsets are stored; everything else
// is drawn as the HTC controller.
std::string DeviceName(int hardware)
{
    switch (hardware)
    {
    case kOculusHardware:
        return "oculus";
    case kWindowsHardware:
        return "win";
    case kReverbHardware:
        return "reverb";
    default:
        return "vive";
    }
}

glm::vec4 ParseVec4(const pugi::xml_node& element)
{
    glm::vec4 value(0.0f);
    ParameterReader(element.attribute("value").as_string("")).GetVec4(value);
    return value;
}

bool IsRadialSuffix(const std::string& suffix)
{
    return ParseRadialDirectionSuffix(suffix) != RadialDirection::kNone;
}
} // namespace

ControllerLabel::ControllerLabel() : m_fontStyle(TextEngine::GetInstance().GetFontStyleIndex("ControllerLabel"))
{
}

void ControllerLabel::AddRadialMenuSlot(int componentTypeIndex)
{
    m_radialMenuSlots.push_back(componentTypeIndex);
}

void ControllerLabel::LoadConstants()
{
    m_vectors.clear();
    m_labelSizes.clear();
    m_strings.clear();
    pugi::xml_document document;
    // What the parser keeps of a broken file ends at an arbitrary point: no labels
    // rather than some.
    if (ZV_LOAD_RESOURCE_XML(kConstantsFile, document) != TQ::ResourceXmlResult::Read)
        return;

    const pugi::xml_node constants = document.child("constants");
    for (const pugi::xml_node colours : constants.children("colors"))
        for (const pugi::xml_node vector : colours.children("vec4"))
            m_vectors[vector.attribute("name").as_string("")] = ParseVec4(vector);

    for (const pugi::xml_node offsets : constants.children("offsets"))
        for (const char* group : {"device", "component"})
            for (const pugi::xml_node owner : offsets.children(group))
            {
                const std::string prefix = owner.attribute("name").as_string("");
                for (const pugi::xml_node vector : owner.children("vec4"))
                    m_vectors[prefix + vector.attribute("name").as_string("")] = ParseVec4(vector);
            }

    // Sizes are measured at the DPI the text engine has now, in the colours read above.
    TextEngine& text = TextEngine::GetInstance();
    const glm::ivec4 fontColour(Vector("font_color"));
    for (const pugi::xml_node strings : constants.children("strings"))
        for (const pugi::xml_node tool : strings.children("tool"))
        {
            const std::string prefix = tool.attribute("name").as_string("");
            for (const pugi::xml_node entry : tool.children("string"))
            {
                std::string state = entry.attribute("state").as_string("");
                if (state.empty())
                    state = "0";
                const std::string key = prefix + entry.attribute("name").as_string("") + state;
                const std::string value = entry.attribute("value").as_string("");
                m_strings[key] = value;
                m_labelSizes[key] = text.MeasureString(value, fontColour, m_fontStyle);
            }
        }
}

void ControllerLabel::Update(const TQ::VR::IControllerPtr& controller, const std::shared_ptr<Tool>& tool)
{
    if (!controller || !tool || !m_host)
        return;
    if (!ConfigManager::GetBoolVariable("showButtonLabels") || m_host->IsKeyFrameCapturing())
        return;

    const bool right = controller->GetIsRightHand();
    const int radialView = right ? VirtualDisplayViews::kRadialFirst : VirtualDisplayViews::kRadialSecond;
    if (m_host->IsViewVisible(radialView))
    {
        for (const std::string& suffix : kRadialSuffixes)
            DrawLabel(*controller, *tool, suffix, false, 0);
        return;
    }

    const int state = tool->GetLabelState();
    DrawLabel(*controller, *tool, kMenu, true, 0);
    DrawLabel(*controller, *tool, kGrip, true, 0);
    DrawLabel(*controller, *tool, kTriggerLabelSuffix, true, state);
    DrawLabel(*controller, *tool, kDial, true, state);
    if (m_host->GetControllerHardwareType() == kOculusHardware)
        DrawLabel(*controller, *tool, kFace, true, 0);
}

void ControllerLabel::DrawLabel(const TQ::VR::IController& controller, const Tool& tool, const std::string& suffix,
                                bool leaderLine, int state)
{
    if (!m_host)
        return;
    GeometryRenderer* renderer = m_host->GetGeometryRenderer();
    if (!renderer)
        return;

    const std::string key = tool.GetName() + suffix + "_str" + std::to_string(state);
    const auto found = m_strings.find(key);
    std::string text = found != m_strings.end() ? found->second : std::string();

    const bool right = controller.GetIsRightHand();
    const bool radial = IsRadialSuffix(suffix);
    std::string device = DeviceName(m_host->GetControllerHardwareType());
    if (radial)
    {
        device = kRadialDevice;
        if (const IRadialMenuTexts* menu = FindRadialMenu(tool))
            text = menu->GetButtonText(ParseRadialDirectionSuffix(suffix));
    }

    if (text.find("Teleport") != std::string::npos && !IsTeleportShown(right))
        return;
    if (text.empty())
        return;

    TextEngine& textEngine = TextEngine::GetInstance();
    glm::vec4 offset;
    glm::vec4 referenceOffset(0.0f);
    glm::ivec2 size(0);
    if (radial)
    {
        offset = Vector(kRadialDevice + suffix + "_offset");
        // Radial labels are measured at the engine's default resolution, whatever
        // the pass that runs now has set.
        const glm::ivec2 dpi = textEngine.GetDPI();
        textEngine.SetDPI(0, 0);
        size = textEngine.MeasureString(text, glm::ivec4(Vector("font_color")), m_fontStyle);
        textEngine.SetDPI(dpi.x, dpi.y);
    }
    else
    {
        const std::string prefix = device == "vive" ? device : device + (right ? "_r" : "_l");
        offset = Vector(prefix + suffix + "_offset");
        referenceOffset = Vector(prefix + suffix + "_ref_offset");
        const auto measured = m_labelSizes.find(key);
        if (measured != m_labelSizes.end())
            size = measured->second;
    }

    const TQ::VRWorldTransform* world = m_host->GetVRWorldTransform();
    glm::mat4 rotation;
    glm::vec3 position;
    if (radial)
    {
        const glm::mat4 placement = m_host->GetRadialTransform(right);
        position = world ? world->InverseTransformPoint(glm::vec3(placement[3])) : glm::vec3(placement[3]);
        rotation = world ? world->InverseTransformMatrix(placement) : placement;
        rotation[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    }
    else
    {
        rotation = controller.GetTransform();
        position = controller.GetPosition();
    }
    auto toRoom = [&](const glm::vec4& local) {
        const glm::vec3 point = position + glm::vec3(rotation * local);
        return world ? world->TransformPoint(point) : point;
    };

    const std::shared_ptr<TQ::Texture> texture =
        m_host->GetLabelTexture(text, Vector("font_color"), Vector("bg_color"), m_fontStyle, size);
    if (!texture)
        return;
    const glm::vec3 labelPoint = toRoom(offset);
    renderer->AddVertex(labelPoint, kLabelVertexSize, kLabelVertexColour);
    renderer->SetTexture(texture, size, size / 2);
    renderer->CommitBillboards();

    if (leaderLine && !radial)
    {
        renderer->AddVertex(labelPoint, kLeaderLineSize, kLeaderLineColour);
        renderer->AddVertex(toRoom(referenceOffset), kLeaderLineSize, kLeaderLineColour);
        renderer->CommitLines();
    }
}

glm::vec4 ControllerLabel::Vector(const std::string& key) const
{
    const auto found = m_vectors.find(key);
    return found != m_vectors.end() ? found->second : glm::vec4(0.0f);
}

const IRadialMenuTexts* ControllerLabel::FindRadialMenu(const Tool& tool) const
{
    for (const int slot : m_radialMenuSlots)
        if (slot >= 0)
            if (const auto* menu = dynamic_cast<const IRadialMenuTexts*>(tool.GetComponentAt(size_t(slot))))
                return menu;
    return nullptr;
}

bool ControllerLabel::IsTeleportShown(bool right) const
{
    const bool teleport = ConfigManager::GetBoolVariable(right ? "primaryTeleport" : "secondaryTeleport");
    return teleport && !m_host->IsExhibitMode() && !ConfigManager::GetBoolVariable("demoMode");
}
