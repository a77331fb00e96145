#pragma once

#include "menustates/MenuTool.h"
#include "sharedconstants/VirtualDisplayViews.h"
#include "toolchain/ToolComponent.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqgui/GUIEvents.h"

#include <glm/vec4.hpp>

#include <cstdint>
#include <string>
#include <vector>

class GUIElement;

// The menu page of a tool. When a hand takes the tool, the menus load the page,
// show it in that hand's tool-menu panel and attach the handler to the hand's GUI
// channel; the handler then receives the actions of the page's controls. Both
// receivers share one paused flag (their virtual base), which the menus set when
// the hand takes another tool. Every concrete handler loads its own document and
// handles its own actions. Frame thread only.
class ToolMenuHandler : public ToolComponent,
                        public IMenuToolPage,
                        public TQ::EventReceiver<TQ::BasicEvents::GUIAction>,
                        public TQ::EventReceiver<GUIPressEvent>
{
public:
    // The GUI channels: the tool menu of hand 1 and of hand 0, the extra channel that
    // some pages also send on (the volume-action menu hears it while covered), and
    // the channel of the menu states.
    static constexpr uint64_t kHand1Channel = VirtualDisplayViews::kToolMenuRightChannel;
    static constexpr uint64_t kHand0Channel = VirtualDisplayViews::kToolMenuLeftChannel;
    static constexpr uint64_t kExtraChannel = VirtualDisplayViews::kWristChannel;
    static constexpr uint64_t kMenuStateChannel = VirtualDisplayViews::kMainScreenChannel;

    explicit ToolMenuHandler(Tool* tool) : ToolComponent(tool) {}
    // The press receiver, then the action receiver, leave the event manager.
    ~ToolMenuHandler() override = default;

    bool IsHidden() const override { return true; }

    // Loads a new copy of the tool's menu document, keeps it as the menu root and
    // returns it; the caller owns it. Null when the document cannot be read.
    GUIElement* LoadMenu() override = 0;
    virtual void OnGUIAction(const TQ::BasicEvents::GUIAction& event) = 0;
    // A control of the page was pressed; most pages act on the click instead.
    virtual void OnGUIPress(const GUIPressEvent& /*event*/) {}

    // A fresh copy of the document for another panel; the handler keeps acting on
    // the document it was attached with.
    GUIElement* ReloadMenu() override;
    // Called when a project has opened, before the hands take their tools again.
    void OnToolReset() override {}
    bool UsesChannel32() const override { return false; }
    bool UsesMenuChannel() const override { return false; }
    // The shared named colours, in the order every colour choice shows them.
    virtual std::vector<glm::vec4> GetColors() const;
    virtual std::vector<std::string> GetColorNames() const;
    std::vector<glm::vec4> GetPaletteColors() const { return GetColors(); }
    std::vector<std::string> GetPaletteNames() const { return GetColorNames(); }

    // The channels the handler listens on in a hand (true is hand 1): the hand's tool
    // menu, plus the extra channel and the menu states' channel when it asks for them.
    uint64_t GetReceiverMask(bool hand) const;
    // Registers the action receiver and then the press receiver under the mask and
    // clears the paused flag.
    void AttachReceivers(TQ::EventManager& manager, uint64_t mask) override;

    GUIElement* GetMenuRoot() const { return m_menuRoot; }

    void EventReceiver_OnEvent(const TQ::BasicEvents::GUIAction& event) final { OnGUIAction(event); }
    // The menus attach the press receiver with the action receiver.
    void EventReceiver_OnEvent(const GUIPressEvent& event) final { OnGUIPress(event); }

protected:
    // The document LoadMenu loaded last; never deleted here, as its panel owns it.
    GUIElement* m_menuRoot = nullptr;
};
