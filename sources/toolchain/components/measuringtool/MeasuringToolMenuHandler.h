#pragma once

#include "toolchain/ToolMenuHandler.h"

#include <functional>
#include <memory>
#include <string>

class MeasuringToolManager;
class MeasuringToolScene;
class VoxelProject;

// The measuring tool's page: undo and clear of distances and angles (each asked
// first), the angle mode, and the two options "measureLineSegments" and
// "measureWithinCutplanes". When both hands hold the tool, an option changed through
// one hand's page reloads the other's through the pair of flags the project's
// measurement store keeps. Frame thread only.
class MeasuringToolMenuHandler : public ToolMenuHandler
{
public:
    static constexpr const char* kMenuFile = "MeasuringToolMenu.xml";
    static constexpr const char* kPromptText = "This cannot be undone.";

    explicit MeasuringToolMenuHandler(Tool* tool);
    ~MeasuringToolMenuHandler() override;

    GUIElement* LoadMenu() override;
    void OnGUIAction(const TQ::BasicEvents::GUIAction& event) override;
    // Reloads the option boxes when the other hand's page changed an option.
    void Update(float seconds) override;
    bool UsesChannel32() const override { return true; }

    // With a loaded page and a current project: shows the measurements, marks the
    // angle box by the store's mode and resets the screen to that mode.
    void UpdateAngleCheckbox();

private:
    VoxelProject* CurrentProject() const;
    std::shared_ptr<MeasuringToolManager> CurrentStore() const;
    MeasuringToolScene* Scene() const;
    GUIElement* Find(const char* name) const;
    void SetOptionBoxes();
    // Asks the question; "Delete" runs the edit on the store of the project current then.
    void AskToDelete(const std::string& title, std::function<void(MeasuringToolManager&)> edit);
    void SaveOption(const char* name, bool on);

    // Expires with the handler; an answer that comes later checks it.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
