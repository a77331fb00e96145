#pragma once

#include "inworld/HUD.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <string>

class FlipMenuSphere;
class GeometryRenderer;
class ILabelTextureFactory;
class MultipleChoiceMenuState;
class ObjectScene;

namespace TQ
{
class EventManager;
}

// What the exercises and their runner reach of the application: the head-up display,
// the headset, the menus, the room's objects and the current project. Core answers it
// with its managers; a manager that is missing answers null or a neutral value, and
// the exercises then skip what needs it. Frame thread only.
class IExerciseHost
{
public:
    // The headset states of the VR selector.
    static constexpr int kHeadsetNone = 0;
    static constexpr int kHeadsetChoosing = 1;
    static constexpr int kHeadsetOculus = 2;
    static constexpr int kHeadsetOpenVR = 3;

    virtual ~IExerciseHost() = default;

    // A timed head-up message that replaces the previous one; an empty text with 0 or 1
    // ms clears it.
    virtual void ShowMessage(const std::string& text, int milliseconds, float scale = HUD::kDefaultScale,
                             const glm::vec3& offset = glm::vec3(0.0f)) = 0;

    // One of the kHeadset states.
    virtual int GetHeadsetState() const = 0;
    // True while a headset is in use (Oculus or OpenVR).
    virtual bool ShouldUseVirtualDisplay() const = 0;
    // The model of the headset's controller 0 or 1; empty without one.
    virtual std::string GetControllerModelName(bool second) const = 0;

    // The GUI actions of the menus arrive here; null without one.
    virtual TQ::EventManager* GetEventManager() const = 0;
    // The question menu, pushed on top of the menus; null when there are no menus.
    virtual MultipleChoiceMenuState* PushMultipleChoiceState() = 0;
    virtual void PopMenuState() = 0;
    // The virtual display moves in front of the user, unless its place is locked.
    virtual void ResetVirtualDisplayPosition() = 0;
    virtual void SetVirtualDisplayViewVisible(int view, bool visible) = 0;

    // The room's interactive objects, the label textures, the spheres drawn this frame
    // and the geometry queued this frame; each null when missing.
    virtual ObjectScene* GetObjectScene() const = 0;
    virtual ILabelTextureFactory* GetLabelTextureFactory() const = 0;
    virtual FlipMenuSphere* GetInstancedSpheres() const = 0;
    virtual GeometryRenderer* GetGeometryRenderer() const = 0;
    // The tracked head in the world, and the world transform times its scene matrix.
    virtual glm::vec3 GetHeadPosition() const = 0;
    virtual glm::mat4 GetWorldMatrix() const = 0;

    // The name of the mesh the user last selected in the current project; false
    // without a project or a selected mesh.
    virtual bool GetSelectedMeshName(std::string& name) const = 0;
};
