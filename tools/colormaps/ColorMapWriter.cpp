// Writes the built-in colour maps as "ColorMap_1.pvr" ... "ColorMap_16.pvr" into
// the given folder, which the build packs into the resource archive.
//
// Usage: zv_colormapwriter <folder>

#include "ColorRamps.h"
#include "PVRWriter.h"

#include "tqframework/tqfilesystem/DiskFile.h"

#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: zv_colormapwriter <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (int number = 0; number < ColorRamps::kRampCount; ++number)
    {
        RgbaImage image;
        image.width = 1;
        image.height = ColorRamps::kRampLength;
        image.pixels = ColorRamps::MakeRamp(number);

        const std::string path = folder + "/ColorMap_" + std::to_string(number + 1) + ".pvr";
        std::string error;
        const TQ::FileHandle file(std::make_shared<TQ::DiskFile>(path, TQ::IFile::FILE_WRITE), path);
        if (!PVRWriter::Write(file, {image}, false, false, error))
        {
            std::fprintf(stderr, "zv_colormapwriter: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
