#pragma once

class BaseProject;
class GeometryRenderer;

namespace ProjectIO
{
class DBAccessor;
}

namespace TQ
{
class Camera;
}

// What a project asks of each annotation and analysis manager it owns: load from the
// project's metadata store, draw into the project's geometry each frame, and (for the
// skeleton and molecule managers) refill the heavy geometry on a worker.
class IProjectManager
{
public:
    virtual ~IProjectManager() = default;
    // May throw on a corrupt record; the project logs it and opens without that content.
    virtual void InjectDB(ProjectIO::DBAccessor& db) = 0;
    virtual void Update(float seconds, GeometryRenderer& front, BaseProject& project) = 0;
    virtual void RefillGeometry(GeometryRenderer& /*back*/, BaseProject& /*project*/) {}
    virtual void Draw(const TQ::Camera* /*camera*/, BaseProject& /*project*/) {}
};

// The managers a project owns, in the order they are built and updated.
enum class ProjectManagerSlot : int
{
    ROI,
    PointTrace,
    CountingPoint,
    MeshReviewPoint,
    MeasuringTool,
    DecoratorTool,
    OnionTracking,
    Label,
    RayCaster,
    Drawing,
    SWC,
    PDB,
    CountProofreader,
    CutPlane,
    Mesh,
    HeadSlab,
    DVIDGrabber,
    Narration,
    KeyFrame,
    Count,
};
