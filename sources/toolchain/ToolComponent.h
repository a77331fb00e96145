#pragma once

#include "tqframework/tqvr/IController.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

class DefaultToolDevices;
class DefaultToolScene;
class LinePointerComponent;
class Tool;
class ToolMenuHandler;

namespace pugi
{
class xml_node;
}

// One part of a tool: its logic, its scene, its menu handler or a shared ability.
// The owning tool's slot holds it; the tool hands it controller events in dispatch
// order (Tool::SortComponents).
class ToolComponent
{
public:
    enum InputMode : int
    {
        Queue = 0,
        Always = 1,
    };

    explicit ToolComponent(Tool* tool) : m_tool(tool) {}
    ToolComponent(const ToolComponent&) = delete;
    ToolComponent& operator=(const ToolComponent&) = delete;

    // Each answers whether the component consumed the event.
    virtual bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                               TQ::VR::IController::Button button);
    virtual bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                TQ::VR::IController::Button button);
    virtual bool ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                               TQ::VR::IController::Button button);
    virtual bool ButtonUntouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                 TQ::VR::IController::Button button);
    virtual void ControllersChanged(TQ::VR::TrackedDeviceList& devices, TQ::VR::IControllerPtr first,
                                    TQ::VR::IControllerPtr second);
    virtual ~ToolComponent() = default;
    // Reads the component's element of the tool list.
    virtual void Init(const pugi::xml_node& element);
    virtual void Update(float seconds);
    // The tool has just become the active tool of a hand.
    virtual void Picked() {}
    virtual bool IsHidden() const { return true; }
    virtual bool IsRestricted() const { return false; }

    Tool* GetTool() const { return m_tool; }
    int GetInputMode() const { return m_inputMode; }
    void SetInputMode(int mode) { m_inputMode = mode; }
    int GetPriority() const { return m_priority; }
    void SetPriority(int priority) { m_priority = priority; }

    // The owning tool's scene, whatever its class; null when the tool has none.
    DefaultToolScene* GetScene() const;
    // The owning tool's menu handler, whatever its class; null when the tool has none.
    ToolMenuHandler* GetMenuHandler() const;
    // The sibling that knows both hand controllers; null when the tool has none.
    DefaultToolDevices* GetDevices() const;
    // The sibling that draws the controller's pointing ray; null when the tool has none.
    LinePointerComponent* GetLinePointer() const;

    // The point 0.07 ahead of the controller along its pointing direction, in the world.
    glm::vec3 GetControllerTip(const TQ::VR::IControllerPtr& controller) const;
    // The controller's position and its orientation matrix carried into the world; as given without a world transform, the origin and identity without a
    // controller.
    glm::vec3 GetControllerWorldPosition(const TQ::VR::IControllerPtr& controller) const;
    glm::mat4 GetControllerWorldOrientation(const TQ::VR::IControllerPtr& controller) const;
    // translation(position) x orientation, both in the world.
    glm::mat4 GetControllerWorldPose(const TQ::VR::IControllerPtr& controller) const;
    // The same point in the current project's own coordinates; the origin without a
    // current project.
    glm::vec3 GetControllerTipInProject(const TQ::VR::IControllerPtr& controller) const;
    // Draws the controller's pointing ray in the world, from 0.05 ahead of the tip to
    // length ahead of it (1000 for a length of 0 or less), and with share set passes it
    // to the other users first. Nothing is drawn without a controller, a renderer or a
    // finite pose.
    void DrawControllerRay(const TQ::VR::IControllerPtr& controller, float length, float size,
                           const glm::ivec3& colour, bool share) const;

private:
    int m_inputMode = Always;
    // Among the queue components, the higher is asked first.
    int m_priority = 0;
    Tool* m_tool = nullptr;
};
