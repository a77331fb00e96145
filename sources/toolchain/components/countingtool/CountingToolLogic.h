#pragma once

#include "toolchain/ToolComponent.h"

#include <glm/vec3.hpp>

#include <array>
#include <memory>

class CountingPointManager;
class CountingToolScene;
class ICountingToolFeedback;
class VoxelProject;

namespace TQ
{
class Texture;
}

// The logic of the counting tool. The trigger places a point of the tool's colour in
// the current project's counting-point store, recolours the point under the tip or,
// as the eraser (held grip), erases it; during a proofreading session it marks missed
// objects and moves or erases the current region's points. The touchpad relabels the
// radial menu for counting or proofreading. After an automated count it asks, through
// the confirmation prompt, which of two results to keep and whether to keep the
// generated points. Frame thread only.
class CountingToolLogic : public ToolComponent
{
public:
    // The pick radius in room units.
    static constexpr float kPickRadius = 0.02f;
    // Holding the trigger this long in eraser mode wipes every frame.
    static constexpr float kWipeDelay = 0.5f;
    static constexpr int kMessageMs = 3000;
    // In the order the logic loads them.
    enum Icon : int
    {
        ShowIcon,
        HideIcon,
        ShowOutsideIcon,
        HideOutsideIcon,
        NextIcon,
        PreviousIcon,
        CyanCheckIcon,
        MagentaCheckIcon,
        IconCount,
    };
    static const std::array<const char*, IconCount> kIconFiles;

    explicit CountingToolLogic(Tool* tool);
    ~CountingToolLogic() override;

    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    // Loads the icons.
    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;
    bool IsHidden() const override { return false; }

    void DrawEraserCursor();
    void DrawPointCursor();
    void ShowColorChoicePrompt(bool show);
    void ShowSavePrompt(bool show);
    // Gives the radial menu the commands of the store's state.
    void RelabelRadialMenu();
    // The radial commands. Past the last region of a session the user is told to
    // save, with confetti.
    void NextRegion();
    // On the bound attached project's store first, then on the current one; both
    // menus are asked to refresh.
    void SetShowPoints(bool show);
    void SetShowPointsOutsideROI(bool show);

    bool IsSavePromptShown() const { return m_savePromptShown; }
    bool IsColorChoiceShown() const { return m_colorChoiceShown; }
    float GetEraseHoldTime() const { return m_eraseHoldTime; }
    const std::shared_ptr<TQ::Texture>& GetIcon(Icon icon) const { return m_icons[size_t(icon)]; }

    // Where messages and prompts go; the tool's Core unless replaced.
    ICountingToolFeedback& GetFeedback() const { return *m_feedback; }
    void SetFeedback(std::unique_ptr<ICountingToolFeedback> feedback);

    // The pick radius in the units of a project scaled by that factor.
    static float PickRadius(float scale);

private:
    VoxelProject* CurrentProject() const;
    CountingPointManager* CurrentStore() const;
    CountingToolScene* Scene() const;
    void TriggerPressed(const TQ::VR::IControllerPtr& controller, VoxelProject& project,
                        CountingPointManager& store);
    void RecordKeyFrame();
    bool IsCapturing() const;
    void WipeAlong(float seconds, VoxelProject& project, CountingPointManager& store);
    // A touchpad release to the radial menu, which closes it as a real release would.
    void CloseRadialMenu();

    bool m_savePromptShown = false;
    bool m_colorChoiceShown = false;
    float m_eraseHoldTime = 0.0f;
    std::array<std::shared_ptr<TQ::Texture>, IconCount> m_icons;
    std::unique_ptr<ICountingToolFeedback> m_feedback;
};
