#pragma once

#include "toolchain/ToolMenuHandler.h"

#include <memory>
#include <string>

class GUIElement;
class IToolchainStudio;

// The studio camera tool's page: the teleprompter's script list, font size, scroll
// speed and single-page switch, the mirror size, the focus and the two on-off
// switches. A focus swap in one hand's page relabels the other hand's page at its
// next update through the camera's menus-dirty pair. Frame thread only.
class DroneDirectorToolMenuHandler : public ToolMenuHandler
{
public:
    static constexpr const char* kMenuFile = "DroneDirectorToolMenu.xml";
    static constexpr const char* kButtonTemplateFile = "ScriptToolButtonTemplate.xml";
    static constexpr int kFontSizeCount = 6;
    // Script buttons lie this many points apart; the list snaps a little less.
    static constexpr float kScriptSpacing = 85.0f;
    static constexpr float kScriptSnap = 75.0f;
    static constexpr float kScriptListShortening = 30.0f;

    explicit DroneDirectorToolMenuHandler(Tool* tool);
    ~DroneDirectorToolMenuHandler() override;

    GUIElement* LoadMenu() override;
    void OnGUIAction(const TQ::BasicEvents::GUIAction& event) override;
    void Update(float seconds) override;

    void RefreshScriptList();

    // "Large" to "Smallest" for a stored index; an index outside 0 to 5 is clamped.
    static const char* FontSizeName(int index);
    // The stored font index, held within 0 to 5.
    static int StoredFontSize();
    static const char* FocusName(int mode) { return mode != 0 ? "Data" : "User"; }

    const std::string& GetSelectedScript() const { return m_selectedScript; }
    bool GetRefreshScripts() const { return m_refreshScripts; }

private:
    IToolchainStudio* Studio() const;
    GUIElement* Find(const char* name) const;
    void StepFontSize(int step);
    void ShowScrollSpeed(float speed);
    void ShowMirrorSize(float size);

    std::unique_ptr<GUIElement> m_buttonTemplate;
    std::string m_selectedScript;
    bool m_refreshScripts = false;
};
