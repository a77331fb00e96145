// Reads two projects side by side through the combined reader: the voxels per
// second that ReadBlock delivers, plane by plane as a conversion asks for them.
//
//   combined [--size n] [--planes n]
//
// Two 16-bit sample volumes of n^3 voxels (128 by default) are generated and
// converted first; the second stands half a volume along x from the first, so
// the grid holds both alone and overlapping. Run under a display (xvfb-run) for
// the OpenGL context the octree drivers need.

#include "BenchClock.h"
#include "SampleVolume.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/voxels/TIFFReader.h"
#include "foundation/voxels/conversion/ConversionDriver.h"
#include "foundation/voxels/projectreaders/CombinedVolumeReader.h"
#include "platform/glwindow/GLWindow.h"
#include "platform/videomemory/VideoMemoryQuery.h"
#include "projectfileio/ProjectCreation.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"

#include <boost/filesystem/operations.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fs = boost::filesystem;

namespace
{
// Projects that make no GPU objects of their own: the reader samples through its drivers.
class BenchHost final : public IProjectHost
{
public:
    bool HasGraphics() const override { return false; }
};

bool ConvertSample(const fs::path& work, const std::string& name, int edge, uint32_t seed)
{
    const std::string tiff = (work / (name + ".tif")).string();
    std::string error;
    if (!WriteSampleVolume(tiff, glm::ivec3(edge), seed, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    ProjectIO::Project project = ProjectIO::CreateProject(work, name);
    {
        ConversionDriver conversion;
        conversion.SetInput(OpenTIFF(tiff));
        conversion.SetOutput(project);
        conversion.Start();
    }
    const bool converted = project.GetStatus() == ProjectIO::PS_CONVERSION_DONE;
    project.Close();
    fs::remove(tiff);
    return converted;
}

VoxelProject* OpenProject(IProjectHost& host, const fs::path& path, bool attached, const glm::mat4& placement)
{
    auto* project = new VoxelProject(&host, attached);
    project->Init();
    if (!project->OpenProjectFile(path.string().c_str(), attached, false))
    {
        delete project;
        return nullptr;
    }
    project->GetTransformation()->SetVolumeTransform(placement);
    return project;
}
} // namespace

int main(int argc, char** argv)
{
    int edge = 128;
    int planes = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--size" && i + 1 < argc)
            edge = std::max(4, std::atoi(argv[++i]));
        else if (a == "--planes" && i + 1 < argc)
            planes = std::max(1, std::atoi(argv[++i]));
        else
        {
            std::fprintf(stderr, "usage: combined [--size n] [--planes n]\n");
            return 2;
        }
    }

    const fs::path work = fs::temp_directory_path() / fs::unique_path("zovista-combined-%%%%%%%%");
    fs::create_directories(work / "data" / "Zovista");
    fs::create_directories(work / "state" / "Zovista");
    // The engine's user stores stay inside the work folder.
    setenv("XDG_DATA_HOME", (work / "data").string().c_str(), 1);
    setenv("XDG_STATE_HOME", (work / "state").string().c_str(), 1);
    int result = 1;
    {
        TQ::Platform::GLWindow window;
        if (!window.Create(TQ::Platform::GLWindow::Options{}))
        {
            std::fprintf(stderr, "no OpenGL context (run under xvfb-run)\n");
            fs::remove_all(work);
            return 1;
        }
        ConfigManager::SetIntVariable("maxLevel", 0);
        Platform::VideoMemoryQuery::Default().Detect();

        if (ConvertSample(work, "first", edge, 7) && ConvertSample(work, "second", edge, 11))
        {
            BenchHost host;
            Core core;
            VoxelProject* first = OpenProject(host, work / "first", false, glm::mat4(1.0f));
            core.SetProject(first);
            VoxelProject* second = OpenProject(host, work / "second", true,
                                               glm::translate(glm::mat4(1.0f), glm::vec3(edge * 0.5f, 0.0f, 0.0f)));
            core.SetAttachedProject(second);
            if (first && second)
            {
                DataProvider reader = GetCombinedDataProvider(&core);
                const glm::ivec3 size = reader.GetSize();
                const int count = planes > 0 ? std::min(planes, size.z) : size.z;
                const auto started = std::chrono::steady_clock::now();
                uint64_t voxels = 0;
                for (int z = 0; z < count; ++z)
                {
                    const Raster plane = reader.ReadBlock(glm::ivec3(0, 0, z), glm::ivec3(size.x, size.y, 1), 0);
                    if (plane.Valid())
                        voxels += uint64_t(size.x) * uint64_t(size.y);
                }
                const double seconds = Seconds(started);
                std::printf("projects          2 x %d^3, 16-bit, the second half a volume along x\n", edge);
                std::printf("grid              %d x %d x %d, %d channels\n", size.x, size.y, size.z,
                            int(reader.GetChannelsCount()));
                std::printf("read              %d planes, %llu voxels in %.2f s\n", count,
                            (unsigned long long)voxels, seconds);
                std::printf("rate              %.0f voxels/s\n", seconds > 0.0 ? double(voxels) / seconds : 0.0);
                std::printf("peak resident     %.0f MB\n", double(PeakResidentBytes()) / 1048576.0);
                result = 0;
            }
            else
            {
                std::fprintf(stderr, "the converted projects could not be opened\n");
            }
        }
    }
    fs::remove_all(work);
    return result;
}
