#pragma once

#include "toolchain/ToolComponent.h"
#include "tqframework/Texture.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>

class MeshReviewPointManager;
struct MeshReviewPoint;
class MeshReviewToolScene;
class MeshSet;
class VoxelProject;

// The mesh review tool. While the current project's surfaces are in review, the
// radial menu grades the surface under review Good or Bad, skips it, or takes back
// its last marker stroke, and the trigger paints markers of the scene's colour onto
// it: at the controller tip, or in laser mode where the controller's ray meets it.
// Colour 7 is the eraser: a release removes the marker nearest the cursor. Markers
// are kept in the mesh set's own coordinates by the project's review point store,
// which saves them with the grades. Outside a review the tip shows a reminder and
// the trigger does nothing. Frame thread only.
class MeshReviewToolLogic : public ToolComponent
{
public:
    // In the order of the radial directions: up, down, left, right.
    static const std::array<const char*, 4> kIconFiles;
    static const std::array<const char*, 4> kButtonTexts;
    static constexpr int kGood = 1;
    static constexpr int kBad = 2;
    static constexpr int kEraser = 7;
    // Markers of a stroke lie farther apart than this, in the room at scale 1.
    static constexpr float kMarkerSpacing = 0.025f;
    // How far from the cursor, in the world, the eraser reaches.
    static constexpr float kEraseReach = 0.02f;
    static constexpr const char* kReminder = "Please enable Mesh Review to use this tool";
    static constexpr const char* kReviewChanged = "meshReview_update";
    // The menu states' channels that hear a change of the review.
    static constexpr uint64_t kReviewChangedMask = 6;

    explicit MeshReviewToolLogic(Tool* tool);
    ~MeshReviewToolLogic() override;

    // The trigger starts a stroke during a review.
    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    // The trigger ends the stroke during a review and, with the eraser, removes the
    // marker within reach of the cursor.
    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    // Loads the icons and fills the radial menu.
    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;
    bool IsHidden() const override { return false; }
    // The same rule as the mesh selector's: a project without surfaces.
    bool IsRestricted() const override;

    void SetLaserMode(bool on) { m_laserMode = on; }
    bool GetLaserMode() const { return m_laserMode; }
    bool IsDrawing() const { return m_drawing; }
    // In laser mode, where the ray meets the surface under review in the mesh set's
    // coordinates; (0, 0, 0) for no hit.
    glm::vec3 GetLaserPoint() const { return m_laserPoint; }

    // The radial commands; each does nothing outside a review.
    void Grade(int grade);
    void Skip();
    void Undo();

private:
    VoxelProject* Project() const;
    MeshSet* ReviewSet() const;
    MeshReviewPointManager* Points() const;
    MeshReviewToolScene* Scene() const;
    int ColorIndex() const;
    // The surface under review moved on or changed grade: the review menu refreshes.
    void NotifyReviewChanged() const;
    void DrawReminder(const TQ::VR::IControllerPtr& controller) const;
    void AimLaser(const TQ::VR::IControllerPtr& controller, MeshSet& set, const glm::mat4& toLocal, int color);
    void PlaceMarker(const TQ::VR::IControllerPtr& controller, const MeshSet& set, const glm::mat4& toLocal, int color);
    void DrawColorCursor(const TQ::VR::IControllerPtr& controller, const glm::mat4& toWorld, int color) const;
    void DrawEraserCursor(const TQ::VR::IControllerPtr& controller, const glm::mat4& toWorld) const;
    // Where the cursor stands: in the mesh set's coordinates and in the world. False
    // in laser mode without a hit.
    bool Cursor(const TQ::VR::IControllerPtr& controller, const glm::mat4& toWorld, glm::vec3& local,
                glm::vec3& world) const;
    // The stored marker within the eraser's reach of the cursor; false for none.
    bool MarkerInReach(const TQ::VR::IControllerPtr& controller, const glm::mat4& toWorld,
                       MeshReviewPoint& marker) const;
    void Pulse(const TQ::VR::IControllerPtr& controller, float strength) const;

    bool m_drawing = false;
    bool m_laserMode = false;
    glm::vec3 m_lastPoint{0.0f};
    glm::vec3 m_laserPoint{0.0f};
    // The laser's direction in the mesh set's coordinates; (0, 0, 0) outside laser mode.
    glm::vec3 m_laserDirection{0.0f};
    std::array<TQ::TexturePtr, 4> m_icons;
};
