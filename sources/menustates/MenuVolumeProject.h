#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

class RenderSchemes;
class TransferFunction;

// What the menus use of a volume project: its channels' colour ids, its transfer
// function and its intensity histogram; for the voice commands and the wrist menu
// also its channel colours and sliders and its selection beside an attached project;
// for the volume-action menu its time points and playback, shader presets, channel
// selection, masks and analyses.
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
    // Time points and movie playback. Frame loads and play state with share go to
    // the session too.
    virtual int GetFrameCount() const { return 1; }
    virtual int GetCurrentFrame() const { return 0; }
    virtual int GetAltFrame() const { return 0; }
    virtual void SetAltFrame(int /*frame*/) {}
    virtual void LoadFrame(int /*frame*/, bool /*share*/) {}
    // Both wrap at the ends.
    virtual void LoadPreviousFrame() {}
    virtual void LoadNextFrame() {}
    // The current key frame follows the frame shown.
    virtual void UpdateKeyFrameTime() {}
    virtual bool IsPlaying() const { return false; }
    virtual void SetPlayState(bool /*playing*/, bool /*share*/) {}
    virtual bool IsLooping() const { return true; }
    virtual void ToggleLoop() {}
    // The playback rates: their count, the chosen index and its rate in Hz (0 without rates).
    virtual int GetFrameHzIndexEnd() const { return 0; }
    virtual int GetFrameHzIndex() const { return 0; }
    virtual float GetFrameHzValue() const { return 0.0f; }
    virtual void SetFrameHzIndex(int /*index*/, bool /*share*/) {}
    virtual bool AreMovieControlsDirty() const { return false; }
    virtual void SetAreMovieControlsDirty(bool /*dirty*/) {}

    // Shader presets 0 to 2, the channel statistics they refresh and the channel the
    // sliders act on (0 all together, 1 to 4 one channel).
    virtual int GetShaderPreset() const { return 0; }
    virtual bool HasShaderPreset(int /*preset*/) { return false; }
    virtual void SetShaderPreset(int /*preset*/) {}
    virtual int GetChannelControlState() const { return 0; }
    virtual void SetChannelControlState(int /*state*/) {}

    // The render modes and sliders; null before the project file opens.
    virtual RenderSchemes* GetRenderSchemes() { return nullptr; }
    // The sample type of the project file: 0 eight-bit, 1 sixteen-bit.
    virtual int GetDataType() const { return 0; }

    // Masks and analyses: the octree's mask preview and the automatic intensity window.
    virtual void SetMaskPreviewMode(bool /*on*/) {}
    virtual void AutoWindow() {}
    // Whether the project's surfaces are being graded with the mesh review tool.
    virtual bool IsMeshReviewMode() const { return false; }

    // The settings menu: dropping every brick so that all are uploaded again, the
    // lens-distorted (foveated) sampling, and the height of the project file's
    // resolution pyramid (0 when unknown).
    virtual void ClearBrickCache() {}
    virtual void SetFoveated(bool /*foveated*/) {}
    virtual unsigned GetPyramidHeight() const { return 0; }
    // An option of the current render; unset while there is no current render.
    virtual std::optional<bool> IsRenderOptionEnabled(const std::string& /*option*/) { return std::nullopt; }
    // Switches an option of the current render, applying the options' rules.
    virtual void EnableRenderOption(const std::string& /*option*/, bool /*enable*/) {}
    // The review of the project's surfaces (its mesh set and mesh manager): the review
    // records by mesh name with their grades (0 unreviewed, 1 good, 2 bad) as they
    // stand now, the name of the record under review (empty for none), choosing the
    // record under review (false, and nothing changed, for a name without one) and
    // switching the review mode.
    virtual std::map<std::string, int> GetMeshReviewGrades() const { return {}; }
    virtual std::string GetCurrentReviewMeshName() const { return {}; }
    virtual bool SetCurrentReviewMesh(const std::string& /*name*/) { return false; }
    virtual void SetMeshReviewMode(bool /*on*/) {}
    // What the volume renderer draws of the masks; none once the renderer is gone.
    struct MaskDisplay
    {
        bool maskLayer = false;
        bool maskedVoxels = false;
        bool unmaskedVoxels = false;
        bool previewMode = false;
    };
    virtual std::optional<MaskDisplay> GetMaskDisplay() const { return std::nullopt; }
    virtual std::string GetProjectName() const { return {}; }

    // The volume-action menu's handlers: whether this is the project attached beside
    // the first; the render settings (compact JSON) sent to the session as this
    // project's; the renderer's hint that a slider is being dragged; the histogram
    // brought up to date; the automatic threshold; the region menus made to refresh;
    // one switch of the mask display (false, and nothing changed, once the renderer
    // is gone); and saving the visualisation settings (false when they could not all
    // be written).
    virtual bool IsAttached() const { return false; }
    virtual void ShareShaderUniforms(const std::string& /*settings*/) {}
    virtual void SetIsAdjustingUniforms(bool /*adjusting*/) {}
    virtual void UpdateHistogram() {}
    virtual void AutoThreshold() {}
    virtual void SetRegionMenusDirty() {}
    enum class MaskSwitch
    {
        MaskLayer,
        MaskedVoxels,
        UnmaskedVoxels
    };
    virtual bool SetMaskDisplaySwitch(MaskSwitch /*which*/, bool /*on*/) { return false; }
    virtual bool SaveSettings() { return false; }
};
