#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <vector>

namespace TQ::VR
{
// Anything the headset runtime tracks: headset, base station or hand controller.
class ITrackedDevice
{
public:
    enum Kind : int
    {
        BaseObject = 0,
        Headset = 1,
        HandController = 2,
        TrackingReference = 3,
    };

    ITrackedDevice(std::string name, int index) : m_name(std::move(name)), m_index(index) {}
    virtual ~ITrackedDevice() = default;

    virtual int GetKind() const { return BaseObject; }
    virtual void Update(float /*dt*/) {}
    // Both follow the pose smoothed by "controllerSmoothing"; the first pose is taken as is.
    virtual void SetPosition(const glm::vec3& position);
    virtual void SetTransform(const glm::mat4& transform);

    const glm::vec3& GetPosition() const { return m_position; }
    const glm::mat4& GetOrientation() const { return m_transform; }
    const std::string& GetName() const { return m_name; }
    int GetIndex() const { return m_index; }
    bool GetIsRightHand() const { return m_rightHand != 0; }
    void SetIsRightHand(bool right) { m_rightHand = right ? 1 : 0; }

protected:
    glm::mat4 m_transform{1.0f};
    glm::vec3 m_position{0.0f};
    std::string m_name;
    int m_index = 0;
    uint8_t m_rightHand = 0;
};

using ITrackedDevicePtr = std::shared_ptr<ITrackedDevice>;
using TrackedDeviceList = std::vector<ITrackedDevicePtr>;
} // namespace TQ::VR
