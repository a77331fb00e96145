#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <string>

class IGeometrySharer;
class ITransformation;
class RayCaster;

// What the ray caster tool acts on: the current project's ray caster, placement,
// unit and extent, the main project's voxel step, the octree's intensity-versus-
// distance pass, the session and the prompt. Every call is safe without a project:
// it then does nothing and answers the neutral value. Frame thread only.
class IRayCasterToolHost
{
public:
    // The multiplayer client's states the tool tells apart.
    static constexpr int kClientConnected = 2;
    static constexpr int kClientRecording = 3;

    virtual ~IRayCasterToolHost() = default;

    // The current project and its parts; null without one.
    virtual bool HasProject() const = 0;
    virtual RayCaster* GetRayCaster() = 0;
    virtual ITransformation* GetTransformation() = 0;
    // The project's unit text (possibly empty) and its physical extent.
    virtual std::string GetUnit() const = 0;
    virtual glm::vec3 GetStackSize() const = 0;
    // Asks the current project's octree for its intensity-versus-distance pass.
    virtual void RequestIntensityVsDistance() = 0;

    // The x extent and voxel size of the main project (never the attached one);
    // false while no main project is open.
    virtual bool GetMainProjectExtent(float& stackSizeX, float& voxelSizeX) = 0;

    // The session: the client's state, and the two ray caster items sent to it.
    virtual int GetClientState() const = 0;
    virtual void SendRayCasterSaved(bool saved) = 0;
    virtual void SendRayCasterTransform(const glm::mat4& transform) = 0;
    // Shares the drawn site box with the peers; null while nothing does.
    virtual IGeometrySharer* GetGeometrySharer() = 0;

    // The menus' question prompt with two buttons.
    virtual void ShowPrompt(const std::string& text, const std::string& title, const std::string& first,
                            const std::string& second, const std::function<void()>& onFirst,
                            const std::function<void()>& onSecond) = 0;
};
