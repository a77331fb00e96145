#pragma once

#include <string>
#include <vector>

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
};
