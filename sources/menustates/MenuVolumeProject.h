#pragma once

#include <glm/vec4.hpp>

#include <vector>

class TransferFunction;

// What the colour and transfer-function menus use of the current volume project:
// its channels' colour ids, its transfer function and its intensity histogram.
class IMenuVolumeProject
{
public:
    virtual ~IMenuVolumeProject() = default;

    virtual int GetChannelCount() const = 0;
    // Colour ids 0 to 9, the rows of the colour switch menu.
    virtual int GetColorIdForChannel(int channel) const = 0;
    // Applies the colour and shares it with the session.
    virtual void SetColorIdForChannel(int channel, int colorId) = 0;
    // Null when the project has no render settings.
    virtual TransferFunction* GetTransferFunction() = 0;
    // Empty until the histogram has been made.
    virtual std::vector<glm::vec4> GetHistogram() const = 0;
    virtual void CreateHistogram() = 0;
};
