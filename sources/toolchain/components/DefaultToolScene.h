#pragma once

#include "toolchain/ToolComponent.h"
#include "toolchain/components/ControllerModel.h"
#include "tqframework/tqscene/RenderQueue.h"

#include <memory>

class SceneNode;

namespace TQ
{
class Camera;
class IMaterialFactory;
class Shader;
} // namespace TQ

// The scene of a tool: draws the controller of the tool's hand for the connected
// controller family, follows its pose, moves its trigger and stick, shows the
// touchpad contact marker and an optional indicator, and paints the glow over the
// body while the controller is highlighted. Every tool's own scene derives from it
// and keeps this drawing. Frame thread only.
class DefaultToolScene : public ToolComponent
{
public:
    // The glow colour of a highlighted controller.
    static constexpr float kHighlightColor[4] = {1.0f, 0.6f, 0.02f, 1.0f};

    explicit DefaultToolScene(Tool* tool);
    ~DefaultToolScene() override;

    bool ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonUntouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                         TQ::VR::IController::Button button) override;
    // Reads the controller model description and gets the glow program.
    void Init(const pugi::xml_node& element) override;
    bool IsHidden() const override { return false; }

    // Loads the model of the current controller family for the right hand (hand 1)
    // or the left, replacing the earlier tree.
    virtual void LoadControllerModel(bool right);
    // Draws the controller for one render pass and empties the queue.
    virtual void Draw(RenderQueue& queue, const TQ::Camera& camera);
    virtual std::shared_ptr<SceneNode> GetControllerModel() const { return m_controllerModel.root; }
    virtual void SetHighlighted(bool highlighted) { m_controllerModel.highlighted = highlighted; }
    virtual bool IsHighlighted() const { return m_controllerModel.highlighted; }
    // Whether the indicator shows.
    virtual void SetVisible(bool visible) { m_indicatorVisible = visible; }
    // Queues the model of one render pass and collects its glow surface.
    virtual void DrawController(ControllerModel& model, TQ::VR::IControllerPtr controller, RenderQueue& queue);
    // Places the model on the controller's pose, moves its parts and queues it.
    virtual void DrawAttachedModel(ControllerModel& model, RenderQueue& queue, TQ::VR::IControllerPtr controller);
    // The touchpad is touched (the contact marker shows) or not.
    virtual void SetDeviceState(TQ::VR::IControllerPtr controller, bool touched);
    // Paints the collected glow surfaces; does nothing in a pass without them.
    virtual void DrawHighlightedSurface(const TQ::Camera& camera);

    void SetMaterialFactory(TQ::IMaterialFactory* factory) { m_materialFactory = factory; }
    const ControllerModel& GetModelDescription() const { return m_controllerModel; }
    ControllerModel& GetModel() { return m_controllerModel; }
    const RenderQueue& GetHighlightQueue() const { return m_highlightQueue; }
    bool IsIndicatorVisible() const { return m_indicatorVisible; }

private:
    // The family the connected device reports; 4 without a device.
    int ControllerFamily() const;

    TQ::IMaterialFactory* m_materialFactory = nullptr;
    bool m_indicatorVisible = false;
    ControllerModel m_controllerModel;
    TQ::Shader* m_highlightShader = nullptr;
    RenderQueue m_highlightQueue;
    bool m_drawHighlight = false;
};
