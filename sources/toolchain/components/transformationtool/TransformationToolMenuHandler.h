#pragma once

#include "toolchain/ToolMenuHandler.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

class SurfaceMesh;
class TransformationTool;
namespace ProjectIO
{
class DBAccessor;
}

// The transformation tool's page: the point-set mode (none, surfaces or projects),
// clearing and confirming the registration points, resetting the transforms, baking
// the surface alignment into the stored surfaces and the project lock. Requests for
// the other hand travel as per-hand pending flags that the other hand's handler
// consumes in its next update. Frame thread only.
class TransformationToolMenuHandler : public ToolMenuHandler
{
public:
    static constexpr const char* kMenuFile = "TransformationToolMenu.xml";
    static constexpr const char* kModeRadio = "point_set_radio_button";
    static constexpr const char* kLockCheckBox = "project_checkbox";

    // Clears the mode and radio flags of both hands.
    explicit TransformationToolMenuHandler(Tool* tool);

    GUIElement* LoadMenu() override;
    void OnGUIAction(const TQ::BasicEvents::GUIAction& event) override;
    void Update(float seconds) override;
    void OnToolReset() override;
    bool UsesChannel32() const override { return true; }

    // Applies the registration of the placed pairs; a pulse when there is none to apply.
    void ConfirmPointSet();
    // Bakes every surface's placement within its set into its stored vertices and
    // clears the set's transform, every surface staying where it is shown. A surface
    // that cannot be stored keeps its placement as its own transform, and the HUD
    // says how many did not.
    void SaveSurfaceAlignment();
    // The answer "Reset" of the reset prompt for the mode chosen when it was asked.
    void ResetTransformationForMode(int mode);
    // Shows "None" on the radio when select; clears the mode and radio flags of both hands.
    void ResetPointSetRadio(bool select);

    static bool GetPendingModeReset(bool hand1) { return s_pendingModeReset[hand1 ? 1 : 0]; }
    static bool GetPendingRadioReset(bool hand1) { return s_pendingRadioReset[hand1 ? 1 : 0]; }
    static bool GetPendingLockRefresh(bool hand1) { return s_pendingLockRefresh[hand1 ? 1 : 0]; }

private:
    TransformationTool* Logic() const;
    int Hand() const;
    bool IsOtherHandTransformTool() const;
    void EnablePointSet(const std::string& argument);
    void AskToClear();
    void AskToReset();
    void Pulse() const;
    // Stores the surface with the matrix baked into its vertices and uploads them;
    // false, with its vertices left as they are shown, when it cannot be stored.
    static bool BakeSurface(SurfaceMesh& surface, ProjectIO::DBAccessor& database, const glm::vec3& colour,
                            const glm::mat4& bake);

    static bool s_pendingModeReset[2];
    static bool s_pendingRadioReset[2];
    static bool s_pendingLockRefresh[2];
};
