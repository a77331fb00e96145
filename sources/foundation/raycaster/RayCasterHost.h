#pragma once

#include "foundation/voxels/raster/Raster.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <string>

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
};
