#pragma once

#include "menustates/MenuTool.h"

#include <memory>
#include <string>
#include <vector>

class InteractiveObject;

namespace TQ
{
class EventReceiverBase;
}

// What the menus ask of the toolchain through Core's hosts. Hand true is hand 1.
class IHostToolchain
{
public:
    virtual ~IHostToolchain() = default;
    // The hand's active quick-select slot, 0 to 2.
    virtual int GetActiveSlot(bool hand) const = 0;
    virtual void RefreshRestrictedTools() = 0;
    virtual std::vector<std::string> GetRestrictedTools() const = 0;
    // Empty when the hand has no controller or no tool.
    virtual std::string GetActiveToolName(bool hand) const = 0;
    // The GUI receivers of the menu handler of the hand's live tool of that name;
    // null when there is no such tool or it has no menu handler.
    virtual TQ::EventReceiverBase* GetToolMenuReceiver(bool hand, const std::string& tool) = 0;
    // The hand's tool of that name as the menus show it (initialised: with its scene
    // prepared); false when the tool list has none.
    virtual bool FindMenuTool(bool hand, const std::string& name, bool initialised, MenuTool& tool) const = 0;
    // Makes the named tool current in the hand; false when the tool list has none.
    virtual bool SetMenuTool(bool hand, const std::string& name, MenuTool& tool) = 0;
    virtual void SelectMenuToolSlot(bool hand, int slot) = 0;
    virtual void CycleMenuToolSlot(bool hand) = 0;
    virtual std::vector<std::string> ListMenuTools() const = 0;
    // The active tool of the hand's controller starts carrying the object; false
    // without a controller, a tool or its object mover.
    virtual bool GrabObject(bool hand, const std::shared_ptr<InteractiveObject>& object) = 0;
};
