#pragma once

#include "interactiveobject/InteractiveObject.h"

#include <glm/mat4x4.hpp>

#include <memory>

// One hand's grab of an interactive object.
struct GrabState
{
    // A grab is under way.
    bool active = false;
    // While idle the object under the controller's tip, while grabbing the grabbed one.
    std::weak_ptr<InteractiveObject> object;
    // The object released last.
    std::weak_ptr<InteractiveObject> previousObject;
    // The object's transform when the grab (re)started.
    glm::mat4 objectAtGrab{1.0f};
    // The transform the object is to take this frame.
    glm::mat4 target{1.0f};
    // The controller's world pose when the grab (re)started.
    glm::mat4 controllerAtGrab{1.0f};
};
