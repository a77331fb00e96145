#include "platform/slidebooksdk/FakeSlideBookSdk.h"

#include <algorithm>
#include <cstring>

namespace
{
class FakeSBReadFile final : public SBReadFile
{
public:
    explicit FakeSBReadFile(FakeSlideBookSdk& sdk) : m_sdk(sdk) { ++m_sdk.liveObjects; }

    void DisposeObject() override
    {
        ++m_sdk.disposed;
        --m_sdk.liveObjects;
        delete this;
    }
    bool CloseObject() override
    {
        ++m_sdk.closed;
        return true;
    }
    int CaptureCount() override { return static_cast<int>(m_sdk.captures.size()); }
    int ReadIndexCount(int capture) override { return At(capture).readIndices; }
    int ColumnCount(int capture) override { return At(capture).columns; }
    int RowCount(int capture) override { return At(capture).rows; }
    int PlaneCount(int capture) override { return At(capture).planes; }
    int TimepointCount(int capture) override { return At(capture).timepoints; }
    int ChannelCount(int capture) override { return static_cast<int>(At(capture).channels.size()); }
    void VoxelSize(int capture, float* x, float* y, float* z) override
    {
        const auto& c = At(capture);
        if (!c.writesVoxelSize)
            return;
        *x = c.voxelSize[0];
        *y = c.voxelSize[1];
        *z = c.voxelSize[2];
    }
    int ChannelName(char* buffer, int capture, int channel) override
    {
        return Text(buffer, ChannelAt(capture, channel).name);
    }
    uint16_t DisplayLow(int capture, int channel) override { return ChannelAt(capture, channel).displayLow; }
    uint16_t DisplayHigh(int capture, int channel) override { return ChannelAt(capture, channel).displayHigh; }
    float ContrastValue(int capture, int channel) override { return ChannelAt(capture, channel).contrast; }
    int CaptureName(char* buffer, int capture) override { return Text(buffer, At(capture).name); }
    int CaptureComments(char* buffer, int capture) override { return Text(buffer, At(capture).comments); }
    int CaptureDate(char* buffer, int capture) override { return Text(buffer, At(capture).date); }
    bool ReadImagePlaneBuf(uint16_t* buffer, int capture, int index, int timepoint, uint16_t plane,
                           int channel) override
    {
        const FakeSlideBookSdk::PlaneRead read{capture, index, timepoint, plane, channel};
        m_sdk.reads.push_back(read);
        if (m_sdk.failRead(read))
            return false;
        const auto& c = At(capture);
        for (int y = 0; y < c.rows; ++y)
            for (int x = 0; x < c.columns; ++x)
                buffer[y * c.columns + x] = m_sdk.sample(read, x, y);
        return true;
    }

private:
    // Out-of-range captures and channels read as empty ones.
    const FakeSlideBookSdk::Capture& At(int capture) const
    {
        static const FakeSlideBookSdk::Capture none;
        return capture >= 0 && capture < static_cast<int>(m_sdk.captures.size()) ? m_sdk.captures[capture] : none;
    }
    const FakeSlideBookSdk::Channel& ChannelAt(int capture, int channel) const
    {
        static const FakeSlideBookSdk::Channel none;
        const auto& c = At(capture);
        return channel >= 0 && channel < static_cast<int>(c.channels.size()) ? c.channels[channel] : none;
    }
    // Length without a buffer; otherwise the text, unterminated, as the length said.
    static int Text(char* buffer, const std::string& text)
    {
        if (buffer != nullptr)
            std::memcpy(buffer, text.data(), text.size());
        return static_cast<int>(text.size());
    }

    FakeSlideBookSdk& m_sdk;
};
} // namespace

SBReadFile* FakeSlideBookSdk::III_NewSBReadFile(const char* path, int)
{
    if (path == nullptr || std::find(refused.begin(), refused.end(), path) != refused.end())
        return nullptr;
    return new FakeSBReadFile(*this);
}
