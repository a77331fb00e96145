#pragma once

#include "sharedconstants/VirtualDisplayViews.h"
#include "toolchain/ToolMenuHandler.h"

#include <array>
#include <memory>
#include <string>

class GUIElement;
class VoxelProject;

// The mesh selector's page: the current project's surface tags, each with an
// opacity slider, and an entry for the opacity of every surface; the rule that a
// mesh with several tags takes the lowest or the highest of their opacities; and
// switches that set every opacity to 0 or 1. While a slider is dragged, everything
// on the display but that slider goes see-through so the user watches the surfaces
// fade. The opacities belong to the project's mesh store, which shares them; a
// change made through one hand's page refreshes the other's through the store's pair
// of per-hand flags. Frame thread only.
class MeshSelectorToolMenuHandler : public ToolMenuHandler
{
public:
    static constexpr const char* kMenuFile = "MeshSelectorToolMenu.xml";
    static constexpr const char* kItemFile = "MeshSelectorItemTemplate.xml";
    // The entry of the opacity applied to every surface; it sorts before every
    // tag that starts with a letter.
    static const std::string kAllSurfaces;
    // The distance between two entries of the list, in points.
    static constexpr float kItemSpacing = 165.0f;
    // How far a drag must travel before the list scrolls, as a share of its length.
    static constexpr float kDragThreshold = 0.3f;
    // The flags the other hand reads: hand 1 the low byte, hand 0 the high byte.
    static constexpr uint16_t kHand1Flag = 1;
    static constexpr uint16_t kHand0Flag = 256;

    explicit MeshSelectorToolMenuHandler(Tool* tool);
    ~MeshSelectorToolMenuHandler() override;

    GUIElement* LoadMenu() override;
    void OnGUIAction(const TQ::BasicEvents::GUIAction& event) override;
    void Update(float seconds) override;
    bool UsesChannel32() const override { return true; }

    // Lists the current project's tags afresh; without a project the list is emptied.
    void BuildTagList();
    // Brings the sliders and values of the listed tags up to the store's opacities.
    void RefreshTagOpacities();
    // Shows only the slider of the tag, and hides every other view of the display,
    // while on; restores both when off.
    void SetSeeThrough(const std::string& tag, bool on);
    // Asks only the other hand's page to refresh.
    void NotifyOtherHand();

    static bool GetSeeThrough() { return s_seeThrough; }
    // "%.0f%%" of the percentage.
    static std::string FormatPercent(float percent);
    // A decimal integer of at most nine digits with an optional sign; false for anything else.
    static bool ParseInteger(const std::string& text, int& value);

private:
    bool IsHand1() const;
    VoxelProject* CurrentProject() const;
    GUIElement* Find(const char* name) const;
    void OnSlider(const TQ::BasicEvents::GUIAction& event);
    void OnPrecedence(const std::string& argument);
    void OnAllOpacities(const std::string& argument);
    void RefreshSelectedKeyFrame();
    void RefreshMeshOpacities();

    std::unique_ptr<GUIElement> m_itemTemplate;
    bool m_listCleared = false;

    // Shared by both hands' pages.
    static bool s_seeThrough;
    static std::array<bool, VirtualDisplayViews::kViewCount> s_savedViewVisible;
};
