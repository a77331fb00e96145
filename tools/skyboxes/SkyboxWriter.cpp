// Writes the room's skies as the cube maps "skybox_0.pvr" ... "skybox_2.pvr" into
// the given folder, which the build packs into the resource archive.
//
// Usage: zv_skyboxwriter <folder>

#include "PVRWriter.h"
#include "SkyboxPictures.h"

#include "tqframework/tqfilesystem/DiskFile.h"

#include <cstdio>
#include <memory>
#include <string>

namespace
{
constexpr uint32_t kFaceSize = 256;
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: zv_skyboxwriter <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (int number = 0; number < SkyboxPictures::kSkyboxCount; ++number)
    {
        const std::string path = folder + "/skybox_" + std::to_string(number) + ".pvr";
        std::string error;
        const TQ::FileHandle file(std::make_shared<TQ::DiskFile>(path, TQ::IFile::FILE_WRITE), path);
        if (!PVRWriter::Write(file, SkyboxPictures::DrawCubeMap(number, kFaceSize), true, true, error))
        {
            std::fprintf(stderr, "zv_skyboxwriter: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
