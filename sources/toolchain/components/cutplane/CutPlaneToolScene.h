#pragma once

#include "toolchain/components/DefaultToolScene.h"
#include "toolchain/components/TouchpadDial.h"
#include "tqframework/tqfbo.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

class VoxelProject;

// The scene of the cut-plane tool: the controller as every tool draws it, the
// slab-width dial on the touchpad (armed only while slab clipping is on for the
// touching hand) and the raw-data patch, the volume rendered on a small square at the
// cut. It draws no dial graphics.
class CutPlaneToolScene : public DefaultToolScene
{
public:
    static constexpr int kDialSlots = 25;
    static constexpr int kPatchPixels = 512;

    explicit CutPlaneToolScene(Tool* tool);

    bool ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonUntouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                         TQ::VR::IController::Button button) override;
    // The base, the dial and the patch target.
    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;

    // The dial: 25 wrapping slots without momentum or callback.
    void SetUpDial();
    // Renders the volume on the patch square (local centre, frame whose X and Z columns
    // span it, side) and shows it through the project's data-slice renderer.
    void RenderDataPatch(VoxelProject& project, const glm::vec3& centre, const glm::mat4& frame, float side);

    int GetCurrentSlot() const { return m_currentSlot; }
    int GetPreviousSlot() const { return m_previousSlot; }
    TouchpadDial<1>& GetDial() { return m_dial; }

private:
    TouchpadDial<1> m_dial;
    int m_currentSlot = 0;
    int m_previousSlot = 0;
    FBO m_patch;
    bool m_patchReady = false;
};
