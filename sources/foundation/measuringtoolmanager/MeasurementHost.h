#pragma once

#include "foundation/measuringtoolmanager/MeasurementRecords.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <vector>

class ILabelTextureFactory;
class ObjectScene;

// Where the measurement store's project stands in the room.
struct MeasurementPlacement
{
    // Project-local to room, and back.
    glm::mat4 toRoom{1.0f};
    glm::mat4 toLocal{1.0f};
    // The project's uniform room scale.
    float scale = 1.0f;
    // The lower corner of the project's bounding box, project-local.
    glm::vec3 boundsMin{0.0f};
    // The voxel unit ("nm", "μm", "mm", "cm", another text for metres, empty for voxels).
    std::string unit;
};

// What the measurement store of an opened project asks of the application around
// it. Every answer has a neutral default: a store without a host stands alone.
class IMeasurementHost
{
public:
    virtual ~IMeasurementHost() = default;
    // The multiplayer client takes part in a session: edits then stay in memory.
    virtual bool IsClientActive() const { return false; }
    // A session is connected.
    virtual bool IsSessionConnected() const { return false; }
    // A narration is playing or paused.
    virtual bool IsNarrating() const { return false; }
    // The store's project is the one the tools work on.
    virtual bool IsCurrentProject() const { return false; }
    // False while the project has no placement.
    virtual bool GetPlacement(MeasurementPlacement& /*placement*/) const { return false; }
    // True when the shared world state changed on this frame; angles and lengths then
    // receive the bytes it holds for the two lists (empty when it holds none).
    virtual bool GetChangedSharedLists(std::string& /*angles*/, std::string& /*lengths*/) const { return false; }
    // Each list whole after a change: to the session, or into the local world state.
    virtual void ShareAngles(const std::vector<MeasurementAngle>& /*angles*/) {}
    virtual void ShareLengths(const std::vector<std::vector<MeasurementAnchor>>& /*measurements*/) {}
    // The room's grabbable objects, or null.
    virtual ObjectScene* GetObjectScene() { return nullptr; }
    virtual ILabelTextureFactory* GetLabelTextureFactory() { return nullptr; }
};
