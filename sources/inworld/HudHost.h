#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>

class GeometryRenderer;
class ILabelTextureFactory;

namespace TQ
{
class Camera;
class VRWorldTransform;
} // namespace TQ

// What the scale bar of a captured picture reads of the current project.
struct HudScaleBarSource
{
    // The project's file; "null" for a project that has none.
    std::string projectPath;
    // UTF-8: "nm", "μm", "mm", "cm", anything else is metres, empty is voxels.
    std::string voxelUnit;
    glm::vec3 modelTranslation{0.0f};
    float modelScale = 1.0f;
};

// The application around the head-up display. Frame thread only.
class IHudHost
{
public:
    virtual ~IHudHost() = default;

    // Process clock in milliseconds.
    virtual uint64_t GetTimeMilliseconds() const = 0;
    // A headset is in use.
    virtual bool IsHeadsetInUse() const = 0;
    // The multiplayer microphone is muted.
    virtual bool IsMuted() const = 0;
    // The narration player is recording.
    virtual bool IsRecording() const = 0;
    // Seconds on the multiplayer session's clock.
    virtual double GetSessionSeconds() const = 0;
    // The shared world state's mirror mode.
    virtual bool IsMirrorModeEnabled() const = 0;
    // False without a current project.
    virtual bool GetScaleBarSource(HudScaleBarSource& source) const = 0;

    virtual GeometryRenderer* GetGeometryRenderer() const = 0;
    virtual const TQ::Camera* GetCamera() const = 0;
    virtual const TQ::VRWorldTransform* GetVRWorldTransform() const = 0;
    virtual ILabelTextureFactory* GetLabelTextureFactory() const = 0;
};
