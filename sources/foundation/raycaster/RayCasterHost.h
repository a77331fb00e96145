#pragma once

#include "foundation/voxels/raster/Raster.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>

class CaptureManager;
class GeometryRenderer;

namespace TQ
{
class Texture;
}

// The opened volume as the ray caster measures it.
struct RayCasterVolume
{
    // Physical size of one voxel, and the whole extent in the same unit.
    glm::vec3 voxelSize{1.0f};
    glm::vec3 stackSize{0.0f};
    // The project's unit text, possibly empty.
    std::string unit;
    uint16_t medianFilterSize = 0;
    int pyramidHeight = 0;
    // One voxel of the project's data type and channel count.
    Raster::DataType voxelType = Raster::R8;
};

// Where the project sits in the room, for the placement of the cast on launch.
struct RayCasterLaunchFrame
{
    glm::vec3 boundsMin{-1.0f};
    glm::vec3 boundsMax{1.0f};
    glm::vec3 dimensions{1.0f};
    float scale = 1.0f;
    glm::mat4 rotation{1.0f};
    glm::mat4 correctedInverse{1.0f};
};

// What the results and the export read of the project's sample and its data.
struct RayCasterSample
{
    // The project's name as shown in the file, and reduced to one file-name
    // component for the file's own name.
    std::string name;
    std::string fileName;
    // The project's unit text, possibly empty.
    std::string unit;
    glm::vec3 voxelSize{1.0f};
    glm::ivec3 dimensions{0};
    // The sample's weight in grams and the estimated sum of all gray levels of
    // channel 0.
    float sampleWeight = 0.0f;
    uint64_t totalGrayLevel = 0;
    float grayLevelDensityRatio = 0.0f;
    bool useDensityRatio = false;
};

// Where the project is drawn in the room.
struct RayCasterDrawFrame
{
    // Project coordinates to room coordinates.
    glm::mat4 correctedTransform{1.0f};
    float scale = 1.0f;
    float inverseMaxExtent = 1.0f;
};

// The placement a session or a playing narration shares, and whether it is saved.
struct RayCasterSharedPlacement
{
    glm::mat4 transform{0.0f};
    bool saved = false;
};

// The session items a placement and a save are announced with: sent to the
// server while connected, written into the local world state otherwise.
class IRayCasterSharing
{
public:
    virtual ~IRayCasterSharing() = default;
    virtual void UpdateRayCasterTransform(const glm::mat4& transform) = 0;
    virtual void UpdateIsRayCasterSaved(bool saved) = 0;
};

// What the ray caster needs of the project that owns it.
class IRayCasterHost
{
public:
    virtual ~IRayCasterHost() = default;
    // False without a graphics context: no GL objects are made.
    virtual bool HasGraphics() const { return false; }
    // False while no volume is open.
    virtual bool GetVolume(RayCasterVolume& volume) = 0;
    // The box [origin, origin + size) of time point 0 at the pyramid level,
    // origin and size in finest-level voxels, as one raster of the level's
    // resolution; zeros where the box leaves the volume.
    virtual Raster ReadRegion(int level, const glm::vec3& origin, const glm::vec3& size) = 0;
    virtual bool GetLaunchFrame(RayCasterLaunchFrame& /*frame*/) { return false; }
    // Null while nothing carries the session items.
    virtual IRayCasterSharing* GetRayCasterSharing() { return nullptr; }

    // The application has a current project; without one nothing is measured or
    // drawn.
    virtual bool HasCurrentProject() const { return true; }
    // False while no project is open.
    virtual bool GetSample(RayCasterSample& /*sample*/) { return false; }
    // Stores the calibrated gray-level-to-density ratio with the project's data.
    virtual void SetGrayLevelDensityRatio(float /*ratio*/) {}

    // Drawing: the application's renderer (room coordinates) and the project's own
    // (project coordinates); null without them.
    virtual bool GetDrawFrame(RayCasterDrawFrame& /*frame*/) { return false; }
    virtual GeometryRenderer* GetRoomRenderer() { return nullptr; }
    virtual GeometryRenderer* GetProjectRenderer() { return nullptr; }
    // A label of the text in the named font style at 96 dots per inch: its measured
    // size and its texture. flag goes to the label factory unchanged.
    virtual bool MakeLabel(const std::string& /*text*/, const std::string& /*style*/, bool /*flag*/,
                           glm::ivec2& /*size*/, std::shared_ptr<TQ::Texture>& /*texture*/)
    {
        return false;
    }

    // The export: the head-up display's messages and the picture of the scene.
    virtual void ShowMessage(const std::string& /*text*/, int /*milliseconds*/) {}
    virtual CaptureManager* GetCaptureManager() { return nullptr; }

    // The session: the multiplayer client's state (2 connected, 3 recording) and the
    // narration player's (2 playing).
    virtual int GetClientState() const { return 0; }
    virtual int GetNarrationState() const { return 0; }
    // The shared placement as the session or the narration left it in the world
    // state; false when it cannot be read.
    virtual bool ReadSharedPlacement(RayCasterSharedPlacement& /*placement*/) { return false; }
    // An attached project is shown beside this one.
    virtual bool IsAttachedProjectShown() const { return false; }

    // The volume's sampling pass. RequestSamplingPass asks the octree for one pass
    // over the current placement at its next draw; RequestFollowedPass also asks for
    // a histogram. While IsSamplingPending holds, RunSamplingStep updates the octree
    // and draws it once for the first eye, which runs the pass when it can.
    virtual void RequestSamplingPass() {}
    virtual void RequestFollowedPass() { RequestSamplingPass(); }
    virtual bool IsSamplingPending() const { return false; }
    virtual void RunSamplingStep() {}
    virtual void CancelSamplingPass() {}
};
