#pragma once

#include "platform/slidebooksdk/SlideBookSdk.h"

#include <functional>
#include <string>
#include <vector>

// A scripted SlideBook library for tests: every path but the refused ones opens the
// one described file. It counts the objects it handed out and how they came back.
class FakeSlideBookSdk final : public SlideBookSdk
{
public:
    struct Channel
    {
        std::string name;
        uint16_t displayLow = 0;
        uint16_t displayHigh = 0;
        float contrast = 0.0f;
    };
    struct Capture
    {
        std::string name, comments, date;
        int columns = 0, rows = 0, planes = 0, timepoints = 1, readIndices = 1;
        float voxelSize[3] = {1.0f, 1.0f, 1.0f};
        bool writesVoxelSize = true;
        std::vector<Channel> channels;
    };
    struct PlaneRead
    {
        int capture, index, timepoint, plane, channel;
    };

    std::vector<Capture> captures;
    // The sample at (x, y) of a plane.
    std::function<uint16_t(const PlaneRead&, int x, int y)> sample = [](const PlaneRead&, int, int) {
        return uint16_t(0);
    };
    // A plane read fails when this says so.
    std::function<bool(const PlaneRead&)> failRead = [](const PlaneRead&) { return false; };
    std::vector<std::string> refused;

    std::vector<PlaneRead> reads;
    int liveObjects = 0;
    int closed = 0;
    int disposed = 0;

    SBReadFile* III_NewSBReadFile(const char* path, int flags) override;
};
