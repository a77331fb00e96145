// libFuzzer entry point for the CZI reader: any file must open or be refused, and
// a block read from it, without reading out of bounds, looping or allocating
// beyond what the file's own bytes account for.
#include "foundation/voxels/CZIReader.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/czi-fuzz-" + std::to_string(getpid()) + ".czi";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    CZIReader reader;
    if (reader.OpenFile(path))
    {
        // A small box: the block's own size is the caller's choice, not the file's.
        const glm::ivec3 volume = reader.GetSize();
        const glm::ivec3 box(std::clamp(volume.x, 1, 16), std::clamp(volume.y, 1, 16), 1);
        reader.ReadBlock(glm::ivec3(0), box, 0);
    }
    return 0;
}
