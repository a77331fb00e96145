#pragma once

#include <string>
#include <vector>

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
};
