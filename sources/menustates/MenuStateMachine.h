#pragma once

#include "menustates/MenuState.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class IMenuHost;
class IProjectViewHost;

// The stack of VR menu states. The bottom is the root state; while a project is
// open the project view lies on it and the user's menus above that. A popped
// state is deleted at the next Update, so a state may pop itself from its own
// handler.
class MenuStateMachine
{
public:
    static constexpr uint64_t kMenuStateChannel = 1;
    static constexpr uint8_t kProjectViewType = 7;
    static constexpr uint8_t kVolumeActionType = 3;
    static constexpr int kToolListView = 8;

    MenuStateMachine(IMenuHost& host, IProjectViewHost& projectViewHost);
    ~MenuStateMachine();
    MenuStateMachine(const MenuStateMachine&) = delete;
    MenuStateMachine& operator=(const MenuStateMachine&) = delete;

    template <typename T>
    T* PushState()
    {
        auto state = std::make_unique<T>(this);
        T* pushed = state.get();
        Push(std::move(state));
        return pushed;
    }
    MenuState* PushEmptyState();
    MenuState* PushProjectViewState();
    // The menus the application supplies; null when it has none of that type.
    MenuState* PushMainMenuState();
    MenuState* PushVolumeActionState();

    void PopState();
    void PopToBaseState();
    void ClearStates();

    MenuState* GetTopState() const;
    bool IsEmpty() const { return m_states.empty(); }
    size_t GetDepth() const { return m_states.size(); }
    bool HasSingleState() const { return m_states.size() == 1; }
    bool IsTopStateOfType(uint8_t type) const;
    bool IsVolumeActionMenuOnTop() const { return IsTopStateOfType(kVolumeActionType); }
    bool IsProjectViewOnTop() const { return IsTopStateOfType(kProjectViewType); }

    bool AreMenusOpen() const { return m_menusOpen; }
    void SetMenusOpen(bool open);
    void ToggleMenusOpen();
    // Shows, replaces or removes the menu of the presenting user: the high byte is
    // the presenter's user id, the low byte the menu type.
    void SetMenu(uint16_t value);
    MenuState* GetNarrationMenu() const { return m_narrationMenu.get(); }
    const std::string& GetNarrationToolName(int hand) const { return m_narrationToolNames[hand & 1]; }
    void SetNarrationToolName(int hand, const std::string& name) { m_narrationToolNames[hand & 1] = name; }
    void SyncMenuStateToMultiplayer();
    void RequestToolRefresh(bool refresh) { m_refreshTools = refresh; }
    void SetToolchain(std::shared_ptr<Toolchain> toolchain) { m_toolchain = std::move(toolchain); }

    void Update(float dt);

    IMenuHost& GetHost() const { return m_host; }
    IProjectViewHost& GetProjectViewHost() const { return m_projectViewHost; }

private:
    void Push(std::unique_ptr<MenuState> state);
    // Unregisters the state, removes its listeners and runs its Exit.
    void Detach(MenuState& state);

    IMenuHost& m_host;
    IProjectViewHost& m_projectViewHost;
    std::vector<std::unique_ptr<MenuState>> m_states;
    std::vector<std::unique_ptr<MenuState>> m_retiredStates;
    std::shared_ptr<Toolchain> m_toolchain;
    std::unique_ptr<MenuState> m_narrationMenu;
    int m_narrationMenuOwner = 0;
    bool m_narrationMenuShown = false;
    std::string m_narrationToolNames[2];
    bool m_menusOpen = false;
    bool m_refreshTools = false;
};
