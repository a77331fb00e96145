#pragma once

#include <cstdint>
#include <memory>

class GUIElement;
class MenuStateMachine;
class Toolchain;
class IMenuHost;

namespace TQ
{
class EventManager;
}

// One VR menu state of the state stack. A state with a document receives GUI
// actions while it is not paused.
class MenuState
{
public:
    explicit MenuState(MenuStateMachine* machine);
    virtual ~MenuState();
    MenuState(const MenuState&) = delete;
    MenuState& operator=(const MenuState&) = delete;

    virtual void Enter() = 0;
    virtual void Exit() {}
    virtual void Update(float dt) { (void)dt; }
    virtual void Pause();
    virtual void Resume();
    virtual void DrawScene() {}
    virtual bool IsSceneLayer() const { return false; }
    virtual void Close() {}
    virtual bool IsMenuPanel() const { return false; }
    virtual uint8_t GetType() const { return 0; }
    virtual void SetToolchain(std::shared_ptr<Toolchain> toolchain) { m_toolchain = std::move(toolchain); }
    virtual void RefreshTools() {}

    bool IsPaused() const { return m_paused; }
    GUIElement* GetDocument() const { return m_document.get(); }
    MenuStateMachine& GetMachine() const { return *m_machine; }
    IMenuHost& GetHost() const;
    TQ::EventManager* GetEventManager() const;

protected:
    std::unique_ptr<GUIElement> m_document;
    std::shared_ptr<Toolchain> m_toolchain;
    MenuStateMachine* m_machine;
    bool m_paused = false;
};
