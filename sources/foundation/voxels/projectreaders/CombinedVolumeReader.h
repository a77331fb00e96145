#pragma once

#include "foundation/voxels/DataProvider.h"

#include <glm/vec3.hpp>

#include <array>
#include <memory>
#include <mutex>

class Core;

// The two projects open side by side (the current one and the attached one) as one
// image source: both are resampled, as they stand in the room when the reader is
// built, onto one isotropic grid that covers both. The channels of the current
// project come first, then those of the attached one; in stitch mode both overlay
// channel by channel and the larger value wins.
//
// The reader opens its own handles and octree drivers on the two project files, so
// building it needs a current GL context. Without both projects it stays unopened:
// its size is zero and every block it reads is empty. Reads are serialised, so
// several conversion workers may share it.
class CombinedVolumeReader : public IReader
{
public:
    explicit CombinedVolumeReader(Core* core);
    ~CombinedVolumeReader() override;
    CombinedVolumeReader(const CombinedVolumeReader&) = delete;
    CombinedVolumeReader& operator=(const CombinedVolumeReader&) = delete;

    using IReader::ReadBlock;
    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame) override;
    glm::ivec3 GetSize() override;
    // The longer of the two time series; the shorter one shows its last frame after its end.
    int GetFrameCount() override;
    // The wider sample type of the two; narrower samples keep their values.
    ProjectIO::DataType GetDataType() override;
    ProjectIO::Channels GetChannelsCount() override;
    bool HasSupportOfArbitraryReads() override { return false; }
    // The number of grid steps along the diagonal of the common box.
    float GetSampleMagnitude() override;
    void SetSampleMagnitude(float magnitude) override;
    void SetStitchMode(bool stitch) override;

private:
    struct Source;

    bool IsOpen() const { return m_sources[0] != nullptr; }
    int ChannelCount() const;
    ProjectIO::DataType SampleType() const;
    void UpdateStep();

    std::array<std::unique_ptr<Source>, 2> m_sources;
    glm::vec3 m_worldMin{0.0f};
    glm::vec3 m_worldMax{0.0f};
    glm::vec3 m_direction{0.0f};
    glm::vec3 m_step{0.0f};
    float m_magnitude = 0.0f;
    bool m_stitch = false;
    bool m_warnedFloat = false;
    std::mutex m_mutex;
};

// A handle on a new combined reader over the Core's two projects.
DataProvider GetCombinedDataProvider(Core* core);
