#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <glm/mat4x4.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GeometryRenderer;
class IGeometrySharer;
class ITransformation;
class SWCManager;

// What the skeleton tool acts on: the current project's skeleton store and
// placement, the bound attached project's store, the renderers it draws into and
// the peers who see its cursor. Every call is safe without a project: it then does
// nothing and answers the neutral value. Frame thread only.
class ISWCToolHost
{
public:
    virtual ~ISWCToolHost() = default;

    // The current project's store and placement; null without a current project.
    virtual SWCManager* GetSkeletons() = 0;
    virtual ITransformation* GetTransformation() = 0;
    // The same store shared with a background run, which keeps it alive after the
    // project closes; null without a current project.
    virtual std::shared_ptr<SWCManager> ShareSkeletons() = 0;
    // The current project's counting points in list order, in project coordinates.
    virtual std::vector<glm::vec3> GetCountingPoints() const = 0;
    // The bound attached project's store; null while none is bound.
    virtual SWCManager* GetAttachedSkeletons() = 0;
    // The current project's voxel unit as its container names it (may be empty).
    virtual std::string GetUnit() const = 0;
    // Writes the Sholl table and asks for its picture.
    virtual void ComputeSholl(SWCManager& store, const std::string& unit) = 0;
    // A cut plane in project coordinates for the current project and the bound
    // attached one, not sent to peers.
    virtual void SetCutPlane(const glm::vec4& plane) = 0;

    // Renders the current project's volume through the view (room to the patch's
    // frame) into the 512 x 512 snapping patch, shows the patch on the slice corners
    // (near left, near right, far left, in the room) and reads one component of it
    // back (1 red, 2 green, 3 blue, 4 alpha, others red), a byte a pixel in rows of
    // 512. False, with nothing read, when no patch could be rendered.
    virtual bool RenderPatch(const glm::mat4& view, const std::array<glm::vec3, 3>& corners, int channel,
                             std::vector<uint8_t>& pixels) = 0;
    // The room's renderer, where cursors are drawn; null without graphics.
    virtual GeometryRenderer* GetRenderer() = 0;
    // Sends the renderer's pending cursor geometry to the other users; null when nobody
    // sees it.
    virtual IGeometrySharer* GetSharer() = 0;
    // A key-frame video capture is running: the cursor stays out of the picture.
    virtual bool IsCapturing() const = 0;
    // The head-up display: a timed message at a scale, and the progress bar.
    virtual void ShowMessage(const std::string& text, int milliseconds, float scale) = 0;
    virtual void ShowProgress(float fraction) = 0;
    virtual void HideProgress() = 0;
    // A text label drawn by the current project's own renderer as a billboard at a
    // point in project coordinates.
    virtual void DrawProjectLabel(const std::string& text, const glm::vec3& at) = 0;
};
