#pragma once

#include "projects/DVIDSliceParams.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

class ITransformation;

// What the DVID slice tool acts on: the main project (never the attached one), its
// placement and cut plane, its DVID grabber's slice, the VR selector's state and the
// hint drawn at the hand. Every call is safe without a project or grabber: it then
// does nothing and answers the neutral value. Frame thread only.
class IDVIDSliceToolHost
{
public:
    // The VR selector's state of the Oculus runtime.
    static constexpr int kOculusState = 2;

    virtual ~IDVIDSliceToolHost() = default;

    virtual bool HasMainProject() const = 0;
    virtual ITransformation* GetTransformation() = 0;
    // The project's cut plane (normal, offset), not shared with the session.
    virtual void SetCutPlane(const glm::vec4& plane) = 0;

    // The grabber: a DVID source is open, the slice is shown and anchored, the
    // direction of one step, a step along it and a new slice.
    virtual bool IsOpen() const = 0;
    virtual bool IsSliceShown() const = 0;
    virtual void SetSliceShown(bool shown) = 0;
    virtual bool IsSliceAnchored() const = 0;
    virtual void SetSliceAnchored(bool anchored) = 0;
    virtual glm::vec3 GetSliceNormal() const = 0;
    virtual void StepSlice(int steps) = 0;
    virtual void RequestSlice(const DVIDSliceParams& slice) = 0;

    virtual int GetVRSelectorState() const = 0;
    // The hint that a DVID address is missing, drawn at the room point.
    virtual void DrawHint(const glm::vec3& position) = 0;
};
