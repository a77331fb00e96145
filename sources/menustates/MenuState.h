#pragma once

#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <source_location>
#include <string>

class GUIElement;
class MenuStateMachine;

namespace TQ
{
class Camera;
}
class Toolchain;
class IMenuHost;

// One VR menu state of the state stack. A state with a document receives GUI
// actions while it is not paused: the paused flag is the one its GUI-action
// receiver shares, so pausing the state silences the receiver.
class MenuState : public TQ::EventReceiver<TQ::BasicEvents::GUIAction>
{
public:
    using ActionHandler = std::function<void(const TQ::BasicEvents::GUIAction&)>;

    explicit MenuState(MenuStateMachine* machine);
    ~MenuState() override;
    MenuState(const MenuState&) = delete;
    MenuState& operator=(const MenuState&) = delete;

    virtual void Enter() = 0;
    virtual void Exit() {}
    virtual void Update(float dt) { (void)dt; }
    virtual void Pause();
    virtual void Resume();
    virtual void DrawScene(const TQ::Camera* /*camera*/) {}
    virtual bool IsSceneLayer() const { return false; }
    virtual void Close() {}
    virtual bool IsMenuPanel() const { return false; }
    virtual uint8_t GetType() const { return 0; }
    virtual void SetToolchain(std::shared_ptr<Toolchain> toolchain) { m_toolchain = std::move(toolchain); }
    virtual void RefreshTools() {}
    // Menus whose content follows the project's state: rebuild it now, or on the
    // next update after the menu resumes.
    virtual void RebuildContent() {}
    virtual void RequestContentRebuild() {}

    // Runs the handler bound to the action's name; an unknown name is logged and ignored.
    void OnGUIAction(const TQ::BasicEvents::GUIAction& event);
    void EventReceiver_OnEvent(const TQ::BasicEvents::GUIAction& event) override { OnGUIAction(event); }

    bool IsPaused() const { return m_paused; }
    GUIElement* GetDocument() const { return m_document.get(); }
    MenuStateMachine& GetMachine() const { return *m_machine; }
    IMenuHost& GetHost() const;
    TQ::EventManager* GetEventManager() const;

protected:
    void BindAction(const std::string& name, ActionHandler handler) { m_actions[name] = std::move(handler); }
    // Called from Enter: takes GUI actions of every channel. The place of the call
    // is what the warning for an unknown action points at.
    void RegisterActionReceiver(std::source_location where = std::source_location::current());

    std::unique_ptr<GUIElement> m_document;
    std::shared_ptr<Toolchain> m_toolchain;
    MenuStateMachine* m_machine;
    std::map<std::string, ActionHandler> m_actions;

private:
    std::string m_sourceFile = __FILE__;
    int m_sourceLine = __LINE__;
};
