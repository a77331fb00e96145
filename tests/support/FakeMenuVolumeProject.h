#pragma once

#include "menustates/MenuVolumeProject.h"

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ZvTest
{
// A volume project as the menus see it: its channels' colours, a transfer function
// the test owns and a histogram that arrives when the test says so.
class FakeMenuVolumeProject : public IMenuVolumeProject
{
public:
    int GetChannelCount() const override { return channelCount; }
    int GetColorIdForChannel(int channel) const override { return colorIds[static_cast<size_t>(channel & 3)]; }
    void SetColorIdForChannel(int channel, int colorId) override
    {
        colorIds[static_cast<size_t>(channel & 3)] = colorId;
        colorWrites.push_back({channel, colorId});
    }
    TransferFunction* GetTransferFunction() override { return transferFunction; }
    std::vector<glm::vec4> GetHistogram() const override { return histogram; }
    void CreateHistogram() override
    {
        ++histogramRequests;
        calls.push_back("Histogram");
    }
    glm::vec3 GetColorForChannel(int channel) const override { return colors[static_cast<size_t>(channel & 3)]; }
    glm::vec4 GetSliderValues() const override { return sliders; }
    void SetSliderValue(int channel, float value) override { sliders[channel & 3] = value; }
    void SaveSliderValue(int channel) override { calls.push_back("Save " + std::to_string(channel)); }
    void ToggleIntensityByChannel(int channel, bool on) override
    {
        calls.push_back("Intensity " + std::to_string(channel) + (on ? " on" : " off"));
    }
    void ToggleThresholdByChannel(int channel, bool on) override
    {
        calls.push_back("Threshold " + std::to_string(channel) + (on ? " on" : " off"));
    }
    void SetIsCurrent(bool value) override { current = value; }
    void SetIsBound(bool value) override { bound = value; }
    void SetMoveMeshOnly(bool value) override { moveMeshOnly = value; }
    void CalculateColoc() override { calls.push_back("Coloc"); }
    void DilateMasks(bool start) override { calls.push_back(start ? "Dilate" : "StopDilate"); }
    void FadeBoundingBox() override { fading = true; }
    void StopFadingBoundingBox() override { fading = false; }
    bool IsMeshReviewMode() const override { return meshReviewMode; }
    std::map<std::string, int> GetMeshReviewGrades() const override { return meshGrades; }
    std::string GetCurrentReviewMeshName() const override { return currentReviewMesh; }
    bool SetCurrentReviewMesh(const std::string& name) override
    {
        if (!meshGrades.count(name))
            return false;
        currentReviewMesh = name;
        return true;
    }
    void SetMeshReviewMode(bool on) override { meshReviewMode = on; }

    int channelCount = 1;
    std::array<int, 4> colorIds{0, 3, 5, 6};
    std::vector<std::pair<int, int>> colorWrites;
    TransferFunction* transferFunction = nullptr;
    std::vector<glm::vec4> histogram;
    int histogramRequests = 0;
    std::array<glm::vec3, 4> colors{glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), glm::vec3(1, 1, 1)};
    glm::vec4 sliders{0.0f};
    std::vector<std::string> calls;
    bool current = false;
    bool bound = true;
    bool moveMeshOnly = true;
    bool fading = false;
    // The review of the project's surfaces.
    std::map<std::string, int> meshGrades;
    std::string currentReviewMesh;
    bool meshReviewMode = false;
};
} // namespace ZvTest
