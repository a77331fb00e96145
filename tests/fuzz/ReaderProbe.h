#pragma once

#include "foundation/voxels/IReader.h"

#include <algorithm>
#include <cstdint>

namespace ZvFuzz
{
// Asks an opened reader what a conversion asks: its description, then blocks at
// the volume's first and last corner of its first and last time point. A reader
// that reads any box is asked for small ones; one that reads whole planes only is
// asked for its first and last plane, as a conversion reads it.
inline void ProbeReader(IReader& reader)
{
    reader.GetVoxelDimensions();
    reader.GetVoxelUnit();
    reader.GetChannelNames();
    reader.GetDataType();
    reader.GetChannelsCount();
    const glm::ivec3 volume = reader.GetSize();
    if (volume.x <= 0 || volume.y <= 0 || volume.z <= 0)
        return;
    const glm::ivec3 box = reader.HasSupportOfArbitraryReads()
                               ? glm::ivec3(std::min(volume.x, 16), std::min(volume.y, 16), std::min(volume.z, 2))
                               : glm::ivec3(volume.x, volume.y, 1);
    // Planes as large as the header claims are the caller's request, and each reader
    // bounds them itself; past this size the fuzzer's memory, not the file, would fail.
    if (uint64_t(box.x) * uint64_t(box.y) * uint64_t(box.z) > (uint64_t(1) << 26))
        return;
    const int frames = reader.GetFrameCount();
    for (const int frame : {0, std::max(frames - 1, 0)})
    {
        reader.ReadBlock(glm::ivec3(0), box, frame);
        reader.ReadBlock(volume - box, box, frame);
        if (frames <= 1)
            break;
    }
}
} // namespace ZvFuzz
