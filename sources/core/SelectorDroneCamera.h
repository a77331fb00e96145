#pragma once

#include "inworld/DroneCamera.h"
#include "vrselector/VRSelectorServices.h"

// The VR selector's view of the studio camera.
class SelectorDroneCamera : public ISelectorDroneCamera
{
public:
    explicit SelectorDroneCamera(DroneCamera& camera) : m_camera(camera) {}

    void SetDroneEnabled(bool enabled) override { m_camera.SetDroneEnabled(enabled); }
    bool GetIsDroneEnabled() const override { return m_camera.GetIsDroneEnabled(); }

private:
    DroneCamera& m_camera;
};
