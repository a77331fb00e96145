#pragma once

#include "menustates/MenuVolumeProject.h"

#include <array>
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
    void CreateHistogram() override { ++histogramRequests; }

    int channelCount = 1;
    std::array<int, 4> colorIds{0, 3, 5, 6};
    std::vector<std::pair<int, int>> colorWrites;
    TransferFunction* transferFunction = nullptr;
    std::vector<glm::vec4> histogram;
    int histogramRequests = 0;
};
} // namespace ZvTest
