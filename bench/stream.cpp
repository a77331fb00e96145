// Streams a converted project through the octree driver under a small GPU budget:
// the time from opening to the first complete coarse view, bricks uploaded per
// second while the view flies through the whole volume at a headset's 90 frames per
// second, how far the view refined (the finest level held and the bricks held per
// level), and whether the bricks held on the GPU ever exceed the budget.
//
//   stream [--project folder-or-file] [--size x y z] [--budget-mib n] [--memory-mib n] [--frames n]
//
// Without --project a 16-bit sample volume (2 GiB by default) is generated and
// converted first. The budget is the video memory the driver may use (1024 MiB by
// default); the driver keeps eight bricks of it free, so a budget of fewer than ten
// bricks shows only the coarsest level. With --memory-mib the card's memory is taken
// as the system's, as a software renderer's or an integrated GPU's is: the bricks on
// it and the project's block cache then share that one budget, and the peak of the
// two together is printed beside it. The time to the first coarse view is also
// printed as a figure for bench/guard.py. Run under a display (xvfb-run) for the
// OpenGL context.

#include "BenchClock.h"
#include "SampleVolume.h"

#include "configsettings/ConfigManager.h"
#include "foundation/voxels/TIFFReader.h"
#include "foundation/voxels/conversion/ConversionDriver.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "platform/glwindow/GLWindow.h"
#include "platform/videomemory/VideoMemoryQuery.h"
#include "projectfileio/ProjectCreation.h"
#include "projectfileio/BlockTree.h"
#include "projectfileio/ProjectOpening.h"

#include <boost/filesystem/operations.hpp>


#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace fs = boost::filesystem;

namespace
{
// The volume in voxel units, centred on the origin, and a GPU that has only the
// budget, less the bricks the driver holds.
class BenchPlacement final : public IVolumePlacement
{
public:
    explicit BenchPlacement(glm::vec3 extent) : m_half(extent * 0.5f) {}
    OctreeBox GetBoundingBox() const override { return {-m_half, m_half}; }
    glm::mat4 GetCorrectedTransform() const override { return glm::mat4(1.0f); }
    glm::mat4 GetCorrectedInverseTransform() const override { return glm::mat4(1.0f); }

private:
    glm::vec3 m_half;
};

class BenchHost final : public IOctreeHost
{
public:
    glm::vec3 GetHeadPosition() const override { return head; }
    std::array<int, 4> QueryFreeVideoMemory() override
    {
        const int64_t held = static_cast<int64_t>(driver->GetLoadedCount()) * driver->GetBrickBytes();
        return {static_cast<int>(std::max<int64_t>(0, budgetBytes - held) / 1024), 0, 0, 0};
    }
    bool VideoMemoryIsSystemMemory() const override { return systemMemory; }
    bool IsTabletEnabled() const override { return false; }
    void AddWireBox(bool, const OctreeBox&, const glm::ivec4&) override {}

    glm::vec3 head{0.0f};
    int64_t budgetBytes = 0;
    bool systemMemory = false;
    OctreeDriver* driver = nullptr;
};

// The finest level the view shows below a node, walked as the drawing pass walks
// it: a node gives way to its children once every one of them is on the GPU.
int DeepestShownLevel(const OctreeDriver& driver, int node, int level)
{
    const int64_t firstChild = int64_t(node) * driver.GetTreeK() + 1;
    bool allReady = true;
    bool allAbsent = true;
    for (int i = 0; i < driver.GetTreeK() && firstChild + i < driver.GetNodeCount(); ++i)
    {
        const int child = static_cast<int>(firstChild + i);
        allReady = allReady && (driver.IsNodeLoaded(child) || driver.IsBlockAbsent(child));
        allAbsent = allAbsent && driver.IsBlockAbsent(child);
    }
    if (firstChild >= driver.GetNodeCount() || driver.GetStopsDescent(node) || !allReady || allAbsent)
        return driver.IsNodeLoaded(node) ? level : -1;
    int deepest = -1;
    for (int i = 0; i < driver.GetTreeK(); ++i)
        deepest = std::max(deepest, DeepestShownLevel(driver, static_cast<int>(firstChild + i), level + 1));
    return deepest;
}
} // namespace

int main(int argc, char** argv)
{
    glm::ivec3 size(1024, 1024, 1024);
    std::string projectPath;
    int budgetMiB = 1024;
    int memoryMiB = 0;
    int frames = 600;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--size" && i + 3 < argc)
        {
            size = glm::ivec3(std::atoi(argv[i + 1]), std::atoi(argv[i + 2]), std::atoi(argv[i + 3]));
            i += 3;
        }
        else if (a == "--project" && i + 1 < argc)
            projectPath = argv[++i];
        else if (a == "--budget-mib" && i + 1 < argc)
            budgetMiB = std::max(1, std::atoi(argv[++i]));
        else if (a == "--memory-mib" && i + 1 < argc)
            memoryMiB = std::max(1, std::atoi(argv[++i]));
        else if (a == "--frames" && i + 1 < argc)
            frames = std::max(1, std::atoi(argv[++i]));
        else
        {
            std::fprintf(stderr, "usage: stream [--project path] [--size x y z] [--budget-mib n] [--memory-mib n] [--frames n]\n");
            return 2;
        }
    }

    fs::path work;
    if (projectPath.empty())
    {
        work = fs::temp_directory_path() / fs::unique_path("zovista-stream-%%%%%%%%");
        fs::create_directories(work);
        const std::string tiff = (work / "stream.tif").string();
        std::string error;
        if (!WriteSampleVolume(tiff, size, 7, error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        ProjectIO::Project created = ProjectIO::CreateProject(work, "stream");
        {
            ConversionDriver conversion;
            conversion.SetInput(OpenTIFF(tiff));
            conversion.SetOutput(created);
            conversion.Start();
        }
        const bool converted = created.GetStatus() == ProjectIO::PS_CONVERSION_DONE;
        projectPath = created.GetPathToZvgFile().string();
        created.Close();
        fs::remove(tiff);
        if (!converted)
        {
            std::fprintf(stderr, "conversion failed\n");
            return 1;
        }
        std::printf("volume            %d x %d x %d, 16-bit (%.0f MB), converted\n", size.x, size.y, size.z,
                    double(size.x) * size.y * size.z * 2 / 1048576.0);
    }

    // The converted project goes only once the project and the driver holding it have
    // closed it: closing writes its metadata archive into the work folder.
    struct RemoveWork
    {
        fs::path work;
        ~RemoveWork()
        {
            if (work.empty())
                return;
            boost::system::error_code e;
            fs::remove_all(work, e);
            fs::remove_all(ProjectIO::GetWorkingDatabaseFolder(work / "stream", "stream"), e);
        }
    } removeWork{work};

    TQ::Platform::GLWindow window;
    if (!window.Create(TQ::Platform::GLWindow::Options{}))
    {
        std::fprintf(stderr, "no OpenGL context (run under xvfb-run)\n");
        return 1;
    }
    ConfigManager::SetIntVariable("maxLevel", 0);
    ConfigManager::SetFloatVariable("blockStop", 0.6f);
    ConfigManager::SetBoolVariable("interpolateVoxels", true);

    const auto opened = std::chrono::steady_clock::now();
    ProjectIO::Project project = ProjectIO::OpenProject(projectPath);
    if (project.IsEmpty() || project.GetStatus() != ProjectIO::PS_VALID)
    {
        std::fprintf(stderr, "cannot open %s\n", projectPath.c_str());
        return 1;
    }
    const int levels = project.GetPyramidHeight();
    const glm::vec3 extent = glm::vec3(project.GetBlockSize()) * float(1 << levels);
    BenchPlacement placement(extent);
    BenchHost host;
    OctreeDriver driver;
    host.driver = &driver;
    host.budgetBytes = int64_t(budgetMiB) * 1024 * 1024;
    const float distance = glm::length(extent);
    host.head = glm::vec3(0.0f, -distance, 0.0f);
    host.systemMemory = memoryMiB > 0;
    if (!driver.Init(project, &placement, nullptr, nullptr, &host, false))
        return 1;
    const uint64_t memoryBytes = uint64_t(memoryMiB) * 1048576;
    if (memoryMiB > 0 && !driver.SetMemoryBudget(memoryBytes))
    {
        std::fprintf(stderr, "--memory-mib %d is below four of the project's bricks\n", memoryMiB);
        return 1;
    }
    uint64_t peakResident = 0;

    // A display of about 1000 pixels over the streaming camera's opening.
    TQ::Camera eye;
    eye.SetUp(glm::vec3(0.0f, 0.0f, 1.0f));
    eye.SetPosition(host.head);
    eye.LookAt(glm::vec3(0.0f));
    eye.SetPixelsPerRadian(600.0f);
    // The volume is placed in voxel units: the camera's depth range reaches across the
    // whole flight, as a headset's reaches across a room.
    eye.SetNearFar(1.0f, 4.0f * distance);
    eye.UpdateMatrices();
    driver.SetDrawnEye(eye, host.head);

    // The coarse view: from afar, until nothing more is missing.
    int coarseFrames = 0;
    do
    {
        driver.Update();
        ++coarseFrames;
    } while (driver.GetCountOfMissingBlock() > 0 && Seconds(opened) < 120.0);
    const double coarse = Seconds(opened);

    // The flight: in from afar, through the volume along y and out of it, one frame
    // every 1/90 s as a headset shows them, so the loader has the time it has there.
    const auto framePeriod = std::chrono::nanoseconds(1000000000 / 90);
    uint64_t uploads = 0;
    uint64_t peakHeld = 0;
    std::vector<int> peakPerLevel(static_cast<size_t>(levels) + 1, 0);
    std::vector<int> framesShowing(peakPerLevel.size(), 0);
    const auto flying = std::chrono::steady_clock::now();
    auto nextFrame = flying;
    for (int frame = 0; frame < frames; ++frame)
    {
        const float t = float(frame) / float(std::max(1, frames - 1));
        host.head = glm::vec3(extent.x * 0.25f * std::sin(6.28f * t), -distance + 2.0f * distance * t, 0.0f);
        eye.SetPosition(host.head);
        eye.LookAt(host.head + glm::vec3(0.0f, 1.0f, 0.0f));
        eye.UpdateMatrices();
        driver.SetDrawnEye(eye, host.head);
        driver.Update();
        uploads += driver.GetUploadsThisFrame();
        peakHeld = std::max(peakHeld, driver.GetLoadedCount() * uint64_t(driver.GetBrickBytes()));
        peakResident = std::max(peakResident, driver.GetResidentBytes());
        std::vector<int> held(peakPerLevel.size(), 0);
        for (int node = 0; node < driver.GetNodeCount(); ++node)
            if (driver.IsNodeLoaded(node))
                ++held[static_cast<size_t>(ProjectIO::BlockTree::LevelOfPath(driver.GetTreeK(), node))];
        for (size_t level = 0; level < held.size(); ++level)
            peakPerLevel[level] = std::max(peakPerLevel[level], held[level]);
        const int shown = DeepestShownLevel(driver, 0, 0);
        if (shown >= 0)
            ++framesShowing[static_cast<size_t>(shown)];
        nextFrame += framePeriod;
        std::this_thread::sleep_until(nextFrame);
    }
    const double flight = Seconds(flying);
    int finest = -1;
    std::string perLevel;
    std::string showing;
    for (size_t level = 0; level < peakPerLevel.size(); ++level)
    {
        if (peakPerLevel[level] > 0)
            finest = static_cast<int>(level);
        perLevel += (level == 0 ? "" : " / ") + std::to_string(peakPerLevel[level]);
        showing += (level == 0 ? "" : " / ") + std::to_string(framesShowing[level]);
    }

    std::printf("tree              height %d, blocks %d x %d x %d, %d nodes\n", levels, project.GetBlockSize().x,
                project.GetBlockSize().y, project.GetBlockSize().z, driver.GetNodeCount());
    std::printf("first coarse view %.2f s after opening (%d frames)\n", coarse, coarseFrames);
    std::printf("uploads           %llu bricks in %.2f s: %.0f bricks/s over %d frames\n", (unsigned long long)uploads,
                flight, double(uploads) / flight, frames);
    std::printf("refinement        finest level held %d of %d; peak bricks held per level %s\n", finest, levels,
                perLevel.c_str());
    std::printf("                  frames whose view reaches level 0 / 1 / ...: %s\n", showing.c_str());
    std::printf("GPU bricks held   peak %.1f MB of a %d MB budget%s\n", double(peakHeld) / 1048576.0, budgetMiB,
                peakHeld <= uint64_t(budgetMiB) * 1048576 ? "" : " (OVER BUDGET)");
    const bool withinMemory = memoryMiB == 0 || peakResident <= memoryBytes;
    if (memoryMiB > 0)
        std::printf("bricks and cache  peak %.1f MB of a %d MB memory budget%s\n", double(peakResident) / 1048576.0,
                    memoryMiB, withinMemory ? "" : " (OVER BUDGET)");
    std::printf("peak resident     %.0f MB\n", double(PeakResidentBytes()) / 1048576.0);
    // The figure bench/guard.py keeps, named by the volume's size; a view that never
    // completed shows as the time it was given.
    const glm::ivec3 dimensions = project.GetUnpaddedImageDimensions();
    std::printf("ratio: stream.%dx%dx%d.first_coarse_view_seconds %.3f lower\n", dimensions.x, dimensions.y,
                dimensions.z, coarse);

    driver.ClearCache();
    project.Close();
    return peakHeld <= uint64_t(budgetMiB) * 1048576 && withinMemory ? 0 : 1;
}
