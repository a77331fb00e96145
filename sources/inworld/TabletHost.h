#pragma once

#include "statesync/StateRecords.h"

#include <glm/vec2.hpp>

#include <vector>

class ObjectScene;
class Raster;

namespace TQ
{
class Camera;
class EventManager;
class IMaterialFactory;
class VRWorldTransform;
} // namespace TQ

// What the tablet reaches of the application: the scene services it is built with,
// the current project's channels, the multiplayer session that carries the
// whiteboard and the room's TV. Frame thread only.
class ITabletHost
{
public:
    virtual ~ITabletHost() = default;

    virtual TQ::EventManager* GetEventManager() const = 0;
    virtual TQ::IMaterialFactory* GetMaterialFactory() const = 0;
    virtual ObjectScene* GetObjectScene() const = 0;
    virtual const TQ::VRWorldTransform* GetVRWorldTransform() const = 0;
    virtual const TQ::Camera* GetCamera() const = 0;

    // The current project.
    virtual bool HasProject() const = 0;
    // 0 without a project.
    virtual int GetChannelCount() const = 0;
    // The project's two colocalisation channels.
    virtual glm::ivec2 GetColocChannels() const = 0;
    // Channel `index` (0 or 1) of the current project's colocalisation becomes the
    // channel and is computed again; the previous project takes the same channel
    // without a computation.
    virtual void SelectColocChannel(int index, int channel) = 0;
    virtual void CalculateColoc() = 0;

    // The multiplayer client's state (2 connected, 4 paused), 0 without a client.
    virtual int GetClientState() const = 0;
    // Connected or recording.
    virtual bool IsClientActive() const = 0;
    virtual void SendWhiteboardStroke(const StateSync::WhiteboardStroke& stroke) = 0;
    virtual void SendShouldClearWhiteboard(bool clear) = 0;
    // The strokes of the shared world state, as peers sent them.
    virtual std::vector<StateSync::WhiteboardStroke> GetSharedWhiteboardStrokes() const = 0;
    virtual bool GetSharedShouldClearWhiteboard() const = 0;

    // A supplemental image is shown on the room's TV.
    virtual bool IsSupplementalImageShown() const { return false; }
    virtual void SetTVDisplayState(int state) = 0;
    // Clears the TV's picture and shows the raster on it.
    virtual void ShowOnTV(const Raster& picture) = 0;
};
