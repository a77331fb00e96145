#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <vector>

class TransferFunction;

// What the menus use of a volume project: its channels' colour ids, its transfer
// function and its intensity histogram; for the voice commands and the wrist menu
// also its channel colours and sliders and its selection beside an attached project.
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

    // The operations below have neutral answers for a project without them.

    // Components 0 to 1.
    virtual glm::vec3 GetColorForChannel(int /*channel*/) const { return glm::vec3(0.0f); }
    // The sliders of the current render: the channels' saved brightness.
    virtual glm::vec4 GetSliderValues() const { return glm::vec4(0.0f); }
    virtual void SetSliderValue(int /*channel*/, float /*value*/) {}
    // Keeps the channel's present brightness and thresholds for switching it back on.
    virtual void SaveSliderValue(int /*channel*/) {}
    // Off darkens the channel; on restores what was saved.
    virtual void ToggleIntensityByChannel(int /*channel*/, bool /*on*/) {}
    virtual void ToggleThresholdByChannel(int /*channel*/, bool /*on*/) {}

    // Choosing between the main and the attached project.
    virtual void SetIsCurrent(bool /*current*/) {}
    virtual void SetIsBound(bool /*bound*/) {}
    virtual void SetMoveMeshOnly(bool /*on*/) {}
    virtual void CalculateColoc() {}
    virtual void DilateMasks(bool /*start*/) {}
    virtual void FadeBoundingBox() {}
    virtual void StopFadingBoundingBox() {}
};
