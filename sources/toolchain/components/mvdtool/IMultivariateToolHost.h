#pragma once

#include "interactiveobject/InteractiveObject.h"

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>

namespace MVD
{
class Visualization;
}

namespace TQ
{
class EventManager;
}

// What the multivariate data tool acts on: the plots of the main project (one per
// data source) and the source the session shows, the octree's mask volume count,
// the session items of the plot, the object scene and the GUI events. Every call is
// safe without a project. Frame thread only.
class IMultivariateToolHost
{
public:
    virtual ~IMultivariateToolHost() = default;

    // The application's current project, and its main project.
    virtual bool HasCurrentProject() const = 0;
    virtual bool HasMainProject() const = 0;
    // The main project's plot of a source (0..3); null without one.
    virtual std::shared_ptr<MVD::Visualization> GetPlot(int source) = 0;
    // The source the main project shows (the shared one); 0 without a project.
    virtual int GetCurrentSource() const = 0;
    // The main project's octree counts the volumes of its masks.
    virtual void CountMaskVolumes() = 0;

    // The session items of the plot, sent through the project's sharing.
    virtual void ShareSource(uint8_t source) = 0;
    virtual void ShareTransform(const glm::mat4& transform) = 0;
    virtual void ShareAxisIndex(const glm::ivec4& axes) = 0;

    // The object scene's "Default" list, which makes the plot grabbable.
    virtual void AddToScene(const InteractiveObjectPtr& object) = 0;
    virtual void RemoveFromScene(const InteractiveObjectPtr& object) = 0;
    // Where the menu rows register their GUI events; null without one.
    virtual TQ::EventManager* GetEventManager() = 0;
};
