#pragma once

#include "tqframework/tqvr/IController.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

class IControllerLabelHost;
class IRadialMenuTexts;
class Tool;

// The small labels beside a hand controller's buttons that say what the hand's
// tool does with each, and, while the hand's radial menu is open, the names of its
// directions. Texts, colours and offsets come from "ControllerConstants.xml";
// the labels are drawn anew every frame as billboards with a faint leader line to
// their button. Frame thread only.
class ControllerLabel
{
public:
    // The file's keys: tool name + suffix + "_str" + state for texts and sizes, and
    // device (+ "_r" / "_l") + suffix + "_offset" / "_ref_offset" for placements.
    static constexpr const char* kConstantsFile = "ControllerConstants.xml";

    ControllerLabel();

    // Replaces the tables with the file's; a missing or broken file leaves them empty.
    void LoadConstants();
    // Draws this frame's labels of the hand whose controller and active tool are given.
    void Update(const TQ::VR::IControllerPtr& controller, const std::shared_ptr<Tool>& tool);
    // Draws one label: a button's (suffix "_menu", "_grip", "_trigger", "_dial",
    // "_face") or a radial menu direction's ("_up", ..., "_center").
    void DrawLabel(const TQ::VR::IController& controller, const Tool& tool, const std::string& suffix,
                   bool leaderLine, int state);

    // Not owned; nothing is drawn without one.
    void SetHost(IControllerLabelHost* host) { m_host = host; }
    // A component slot (ComponentTypeIndex) that may hold a tool's radial menu; the
    // slots are asked in the order they were added, and the first radial menu found
    // names the radial labels.
    void AddRadialMenuSlot(int componentTypeIndex);

    int GetFontStyle() const { return m_fontStyle; }
    const std::map<std::string, glm::vec4>& GetVectors() const { return m_vectors; }
    const std::map<std::string, glm::ivec2>& GetLabelSizes() const { return m_labelSizes; }
    const std::map<std::string, std::string>& GetStrings() const { return m_strings; }

private:
    glm::vec4 Vector(const std::string& key) const;
    const IRadialMenuTexts* FindRadialMenu(const Tool& tool) const;
    // Whether a text that mentions teleporting may be shown for that hand.
    bool IsTeleportShown(bool right) const;

    int m_fontStyle = 0;
    std::map<std::string, glm::vec4> m_vectors;
    std::map<std::string, glm::ivec2> m_labelSizes;
    std::map<std::string, std::string> m_strings;
    IControllerLabelHost* m_host = nullptr;
    std::vector<int> m_radialMenuSlots;
};
