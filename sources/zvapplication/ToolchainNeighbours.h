#pragma once

#include "inworld/ScreenSaver.h"
#include "toolchain/CoreGeometrySharing.h"
#include "toolchain/ToolchainServices.h"
#include "zvapplication/ToolchainPodium.h"
#include "zvapplication/ToolchainSession.h"
#include "zvapplication/ToolchainStudio.h"

#include <memory>

class Core;
class Toolchain;

// The parts of the application that the hands reach and that exist already: the
// virtual display points with the hands' controllers, the key-frame manager tells
// whether a capture runs and stops its intro when a hand takes its tool, the
// session shares the hands, the label textures write the button labels and the
// exhibit-mode switch hides them, the image arc follows the hands, the tablet's
// screen is pointed at and clicked, the menus put tools into them and show their
// radial menus, what the tools draw is shared with the session, the confetti
// celebrates, and the watch and the flip menu follow the wrist.
class ToolchainNeighbours : public IToolSelection,
                            public IToolchainVirtualDisplay,
                            public IToolchainPlayback,
                            public IExhibitMode,
                            public IToolchainImageArc,
                            public IToolchainTablet,
                            public IToolchainRadialPanels,
                            public IToolchainConfetti,
                            public IToolchainWrist,
                            public IToolchainFlipMenu
{
public:
    explicit ToolchainNeighbours(Core& core)
        : m_core(core), m_session(core), m_studio(core), m_podium(core), m_geometrySharing(core)
    {
    }

    // The services to hand to the toolchain; the others stay unset.
    ToolchainServices Services();

    // The menus put the tool into the hand and bring its tool bar and menu up to date.
    void SelectTool(bool hand, const std::string& name) override;
    void SetControllers(TQ::VR::IControllerPtr hand1, TQ::VR::IControllerPtr hand0) override;
    int GetNarrationState() const override;
    bool IsKeyFrameCapturing() const override;
    void SetPlayIntroSequence(bool play) override;
    void PauseNarration() override;
    void RecordWorldStateKeyFrame() override;
    bool GetIsExhibitMode() const override;
    // The image arc follows both hands and the press that swings it.
    void SetPrimaryControllerPosition(const glm::vec3& position) override;
    void SetSecondaryControllerPosition(const glm::vec3& position) override;
    void SetPressHand(int hand) override;
    void SetPressPosition(const glm::vec3& position) override;
    // Core's tablet; never enabled and never hit without one.
    bool GetIsEnabled() const override;
    DisplayIntersection GetIntersection(const TQ::VR::IControllerPtr& controller) override;
    void CursorDown(const DisplayIntersection& hit) override;
    void CursorUp(const DisplayIntersection& hit) override;
    void CursorMove(const DisplayIntersection& hit) override;
    // A tool's radial menu shows in the menus' radial view of its hand.
    void SetRadialMenuPanel(GUIElement* panel, bool hand) override;
    void ReleaseRadialMenuPanel(const GUIElement* panel) override;
    // Core's confetti ring; nothing on a Core without one.
    void ShootConfetti() override;
    // Core's watch goes onto the wrist and the flip menu follows it; a trigger on
    // nothing by the wrist hand suspends the menu.
    void PlaceOnWrist(const glm::mat4& wrist) override;
    void SetEnabled(bool enabled) override;

private:
    Core& m_core;
    ToolchainSession m_session;
    // The studio camera tool drives Core's studio camera and teleprompter.
    ToolchainStudio m_studio;
    // Core's podium follows the hands.
    ToolchainPodium m_podium;
    // What the tools draw reaches the other users through Core's user geometry sync.
    CoreGeometrySharing m_geometrySharing;
};

// The hands' default tools, as the exhibit-mode switch selects them; nothing once the
// toolchain has gone.
class ToolchainDefaultTools : public IDefaultToolSelector
{
public:
    explicit ToolchainDefaultTools(std::weak_ptr<Toolchain> toolchain) : m_toolchain(std::move(toolchain)) {}
    void SelectDefaultTools() override;

private:
    std::weak_ptr<Toolchain> m_toolchain;
};
