#pragma once

#include "projects/UserCoordinateFrameTransformation.h"
#include "toolchain/components/dvidslicetool/IDVIDSliceToolHost.h"

#include <vector>

namespace ZvTest
{
// The DVID slice tool's surroundings as a test sets them: an untouched
// transformation, the grabber's flags, and every slice, step, cut plane and hint
// recorded.
class RecordingDVIDSliceToolHost : public IDVIDSliceToolHost
{
public:
    bool HasMainProject() const override { return project; }
    ITransformation* GetTransformation() override { return project ? &transformation : nullptr; }
    void SetCutPlane(const glm::vec4& plane) override { planes.push_back(plane); }
    bool IsOpen() const override { return open; }
    bool IsSliceShown() const override { return shown; }
    void SetSliceShown(bool on) override { shown = on; }
    bool IsSliceAnchored() const override { return anchored; }
    void SetSliceAnchored(bool on) override { anchored = on; }
    glm::vec3 GetSliceNormal() const override { return normal; }
    void StepSlice(int n) override { steps.push_back(n); }
    void RequestSlice(const DVIDSliceParams& slice) override { slices.push_back(slice); }
    int GetVRSelectorState() const override { return selectorState; }
    void DrawHint(const glm::vec3& position) override { hints.push_back(position); }

    bool project = true;
    bool open = true;
    bool shown = false;
    bool anchored = false;
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    int selectorState = 0;
    UserCoordinateFrameTransformation transformation;
    std::vector<glm::vec4> planes;
    std::vector<int> steps;
    std::vector<DVIDSliceParams> slices;
    std::vector<glm::vec3> hints;
};
} // namespace ZvTest
