#pragma once

#include "toolchain/ToolComponent.h"
#include "tqframework/Texture.h"

#include <glm/vec4.hpp>

#include <functional>

class DecoratorToolManager;
class DecoratorToolMenuHandler;
class DecoratorToolScene;
class VoxelProject;

// The decorator tool's controller logic: arrows and boxes drawn click by click. A
// first trigger click places the start, a second short click creates the shape and
// holding the second press for 0.75 s cancels it. The grip erases while it is held;
// radial button 2 switches between arrows and boxes and button 0 shows or hides the
// decorations. It edits the current project's decoration store only through its
// operations. Frame thread only.
class DecoratorToolLogic : public ToolComponent
{
public:
    enum Mode : int
    {
        ArrowReady = 0,
        ArrowStarted = 1,
        BoxReady = 2,
        BoxStarted = 3,
        ArrowErasing = 4,
        BoxErasing = 5,
    };
    static constexpr float kCancelSeconds = 0.75f;

    explicit DecoratorToolLogic(Tool* tool);
    ~DecoratorToolLogic() override;

    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;
    bool IsHidden() const override { return false; }

    void ToggleEraseMode();
    // Chooses boxes (true) or arrows; a started shape stays started.
    void SetBoxMode(bool box);
    void Reset();
    // Switches between the arrow and the box family (radial button 2 and the menu).
    void ToggleShapeFamily();

    int GetMode() const { return m_mode; }
    bool GetBoxFlag() const { return m_boxFlag; }
    const glm::vec4& GetStartPoint() const { return m_startPoint; }

private:
    VoxelProject* CurrentProject() const;
    DecoratorToolManager* CurrentStore() const;
    DecoratorToolScene* Scene() const;
    DecoratorToolMenuHandler* Menu() const;
    glm::vec4 TipInProject(const TQ::VR::IControllerPtr& controller) const;
    void StartShape(const TQ::VR::IControllerPtr& controller, VoxelProject& project);
    void FinishShape(const TQ::VR::IControllerPtr& controller, VoxelProject& project);
    void RefreshRadialMenu();
    // The world-state key frame under the time cursor records the changed decorations.
    void RecordKeyFrame();

    int m_mode = ArrowReady;
    bool m_boxFlag = false;
    bool m_finishPending = false;
    bool m_skipRelease = false;
    float m_holdSeconds = 0.0f;
    glm::vec4 m_startPoint{0.0f, 0.0f, 0.0f, 1.0f};
    std::function<void()> m_modeToggle;
    TQ::TexturePtr m_showIcon;
    TQ::TexturePtr m_hideIcon;
    TQ::TexturePtr m_arrowIcon;
    TQ::TexturePtr m_boxIcon;
};
