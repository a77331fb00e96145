#pragma once

#include "foundation/raycaster/FakeRayCasterHost.h"
#include "foundation/raycaster/RayCaster.h"
#include "projects/UserCoordinateFrameTransformation.h"
#include "toolchain/components/raycastertool/IRayCasterToolHost.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZvTest
{
// The ray caster tool's surroundings as a test sets them: a real ray caster over a
// described volume, an untouched transformation, the main project's extent, and
// every session item, octree request and prompt recorded.
class RecordingRayCasterToolHost : public IRayCasterToolHost
{
public:
    struct Prompt
    {
        std::string text, title, first, second;
        std::function<void()> onFirst, onSecond;
    };

    RecordingRayCasterToolHost()
    {
        rayCasterHost.open = true;
        rayCasterHost.currentProject = true;
    }

    bool HasProject() const override { return project; }
    RayCaster* GetRayCaster() override { return project ? &rayCaster : nullptr; }
    ITransformation* GetTransformation() override { return project ? &transformation : nullptr; }
    std::string GetUnit() const override { return project ? unit : std::string(); }
    glm::vec3 GetStackSize() const override { return project ? stackSize : glm::vec3(0.0f); }
    void RequestIntensityVsDistance() override { ++intensityRequests; }
    bool GetMainProjectExtent(float& stackX, float& voxelX) override
    {
        if (!project)
            return false;
        stackX = stackSize.x;
        voxelX = voxelSizeX;
        return true;
    }
    int GetClientState() const override { return clientState; }
    void SendRayCasterSaved(bool saved) override { sent.push_back(saved ? "saved 1" : "saved 0"); }
    void SendRayCasterTransform(const glm::mat4& transform) override
    {
        sent.push_back(transform == glm::mat4(1.0f) ? "transform identity" : "transform");
        transforms.push_back(transform);
    }
    IGeometrySharer* GetGeometrySharer() override { return nullptr; }
    void ShowPrompt(const std::string& text, const std::string& title, const std::string& first,
                    const std::string& second, const std::function<void()>& onFirst,
                    const std::function<void()>& onSecond) override
    {
        prompts.push_back({text, title, first, second, onFirst, onSecond});
    }

    bool project = true;
    std::string unit = "mm";
    glm::vec3 stackSize{1000.0f, 500.0f, 200.0f};
    float voxelSizeX = 1.0f;
    int clientState = 0;
    int intensityRequests = 0;
    std::vector<std::string> sent;
    std::vector<glm::mat4> transforms;
    std::vector<Prompt> prompts;
    UserCoordinateFrameTransformation transformation;
    FakeRayCasterHost rayCasterHost;
    RayCaster rayCaster{&rayCasterHost};
};

// Samples of a slab filling the middle half of every ray, which leaves the ray caster
// busy with them.
inline void DeliverSlabSamples(RayCaster& rays, int side = 4, int n = 16)
{
    std::vector<std::vector<float>> values(size_t(side * side), std::vector<float>(size_t(n), 0.0f));
    for (auto& ray : values)
        for (int j = n / 4; j < 3 * n / 4; ++j)
            ray[size_t(j)] = 100.0f;
    rays.SetBlockRanges(values, {}, std::vector<std::vector<float>>(values.size(), std::vector<float>(size_t(n), 1.0f)));
}
} // namespace ZvTest
