#include "RenderCommand.h"

#include "ConsoleLog.h"

#include "PictureWindow.h"
#include "ProjectSession.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "executiondriver/ExecutionDriver.h"
#include "foundation/meshset/MeshSet.h"
#include "foundation/voxels/raster/RasterPng.h"
#include "projects/voxelproject/VoxelProject.h"
#include "room/RoomManager.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr float kFieldOfView = 45.0f;
constexpr double kOpenTimeoutSeconds = 300.0;
constexpr int kMaxSide = 16384;
constexpr int kSettleFrames = 10;
// Frames given to the stored surfaces to load before the picture is taken.
constexpr int kSurfaceFrames = 3000;

struct RenderOptions
{
    std::string project;
    std::string out;
    int width = 1280;
    int height = 720;
    std::string mode; // empty: the project's own render settings
    bool room = false; // the virtual room around the project, as the window shows it
    bool storedWindow = false; // the project's own window in place of the data's automatic one
    // Every brick at the finest level, instead of the level the picture's pixels need.
    bool fullResolution = false;
    uint64_t memoryBytes = 0; // 0: the project's own cache size
};

// A flag without a value: true, and taken out of the arguments, when it is there.
bool TakeFlag(std::vector<std::string>& arguments, const std::string& flag)
{
    const auto found = std::remove(arguments.begin(), arguments.end(), flag);
    const bool present = found != arguments.end();
    arguments.erase(found, arguments.end());
    return present;
}

// A whole number of mebibytes, 1 or more.
bool ParseMebibytes(const std::string& text, uint64_t& bytes)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const uint64_t mebibytes = std::stoull(text);
    bytes = mebibytes << 20;
    return mebibytes > 0;
}

bool ParseSize(const std::string& text, int& width, int& height)
{
    char x = 0;
    char rest = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &width, &x, &height, &rest) != 3 || (x != 'x' && x != 'X'))
        return false;
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
}

bool ParseOptions(std::vector<std::string> arguments, RenderOptions& options, std::string& error)
{
    options.room = TakeFlag(arguments, "--room");
    options.fullResolution = TakeFlag(arguments, "--full-resolution");
    options.storedWindow = TakeFlag(arguments, "--stored-window");
    std::map<std::string, std::string> values;
    if (!ParseProjectArguments(arguments, {"--out", "--size", "--mode", "--memory"}, options.project, values, error))
        return false;
    if (values.count("--memory") && !ParseMebibytes(values["--memory"], options.memoryBytes))
    {
        error = "--memory takes a whole number of MiB, 1 or more";
        return false;
    }
    options.out = values["--out"];
    options.mode = values["--mode"];
    if (!options.mode.empty() && !CheckRenderModeName(options.mode, error))
        return false;
    if (values.count("--size") && !ParseSize(values["--size"], options.width, options.height))
        error = "--size takes WIDTHxHEIGHT, each side 1 to " + std::to_string(kMaxSide);
    else if (options.out.empty())
        error = "--out <png> is required";
    return error.empty();
}

// "9 blocks (1 of level 0, 8 of level 1)": what a picture was drawn from.
std::string DescribeLevels(const std::vector<int>& perLevel)
{
    int total = 0;
    std::string levels;
    for (size_t level = 0; level < perLevel.size(); ++level)
    {
        if (perLevel[level] == 0)
            continue;
        total += perLevel[level];
        levels += (levels.empty() ? "" : ", ") + std::to_string(perLevel[level]) + " of level " + std::to_string(level);
    }
    return std::to_string(total) + (total == 1 ? " block" : " blocks") + (levels.empty() ? "" : " (" + levels + ")");
}

// The background the room's skybox number -1 leaves: the cleared colour.
constexpr int kClearedBackground = -1;

// Sets the skybox for the picture and puts the user's choice back afterwards.
class SkyboxOverride
{
public:
    explicit SkyboxOverride(int skybox) : m_previous(ConfigManager::GetIntVariable("skyboxID"))
    {
        ConfigManager::SetIntVariable("skyboxID", skybox);
    }
    ~SkyboxOverride() { ConfigManager::SetIntVariable("skyboxID", m_previous); }
    SkyboxOverride(const SkyboxOverride&) = delete;
    SkyboxOverride& operator=(const SkyboxOverride&) = delete;

private:
    int m_previous;
};
} // namespace

int RunRender(const std::vector<std::string>& arguments)
{
    const std::string usage = std::string("usage: zovista render <project> --out <png> [--size WxH] [--mode ") +
                              RenderModeNames() + "] [--room] [--stored-window] [--full-resolution] [--memory MiB]";
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h"))
    {
        std::printf("%s\n", usage.c_str());
        return EXIT_SUCCESS;
    }
    RenderOptions options;
    std::string error;
    if (!ParseOptions(arguments, options, error))
        return ReportFailure("render", error + "\n" + usage);
    if (!ProjectPathUsable(options.project, error))
        return ReportFailure("render", error);

    ExecutionDriver driver;
    // The picture needs no voice, sound or script channel.
    driver.GetApp()->SetUnattended(true);
    if (driver.Initialize() != 0 || !driver.HasWindow() || !driver.GetApp()->GetCore())
        return ReportFailure("render", "no OpenGL context could be created (is a display available? On a machine "
                                       "without one, run the command under xvfb-run)");
    zvApplication& app = *driver.GetApp();
    if (!app.OpenProjectByPath(options.project))
        return ReportFailure("render", "\"" + options.project + "\" is not a project file");

    std::fprintf(stderr, "Opening %s ...\n", options.project.c_str());
    VoxelProject* project = WaitForOpenProject(driver, kOpenTimeoutSeconds, error);
    if (!project)
        return ReportFailure("render", error);
    if (!options.mode.empty() && !SelectRenderMode(*project, options.mode, error))
        return ReportFailure("render", error);

    // A picture of the data shows the data alone on the project's background; the
    // room around it is drawn only when asked for.
    RoomManager* room = app.GetCore()->GetRoom();
    if (room && !options.room)
        room->SetRoomVisibleState(false);
    // Nor a sky: the user's skybox comes back before anything could store the setting.
    const SkyboxOverride noSky(options.room ? ConfigManager::GetIntVariable("skyboxID") : kClearedBackground);
    // The box that flashes up when a project opens has no place in a picture of it;
    // a few frames let the project's geometry catch up.
    project->StopFadingBoundingBox();
    for (int frame = 0; frame < kSettleFrames; ++frame)
        driver.Update();
    // The stored surfaces load in the background; the picture shows them.
    if (const std::shared_ptr<MeshSet> meshes = project->GetMeshSetPtr())
        for (int frame = 0; frame < kSurfaceFrames && !meshes->GetMeshNameList().empty(); ++frame)
        {
            driver.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    // Frames move the desktop camera, so it is placed after the last one.
    AimCameraAtProject(*app.GetCore()->GetCamera(), *project, kFieldOfView,
                       float(options.width) / float(options.height));
    // The view streams and clips around the camera, not around a tracked head.
    OctreeDriver& octree = project->GetOctree();
    octree.SetFakeHeadPosition(app.GetCore()->GetCamera()->GetPosition());
    octree.SetUseFakeHeadPosition(true);
    octree.SetUseHeadClipping(false);
    // The bricks and the blocks read for them stay within one budget: the project's
    // cache size unless the user names one.
    if (options.memoryBytes != 0 && !octree.SetMemoryBudget(options.memoryBytes))
        return ReportFailure("render", "--memory " + std::to_string(options.memoryBytes >> 20) +
                                           " is too small for this project: it needs at least " +
                                           std::to_string((octree.GetMinimumMemoryBudget() + (1 << 20) - 1) >> 20) +
                                           " MiB (four of its blocks)");
    if (!options.storedWindow &&
        !ApplyAutomaticWindow(driver, *project, glm::ivec2(options.width, options.height), kFieldOfView))
        std::fprintf(stderr, "The automatic window could not be computed; the project's own window is used.\n");
    else if (!options.storedWindow && options.mode == "surface" &&
             !ApplyAutomaticSurfaceLevel(driver, *project, glm::ivec2(options.width, options.height), kFieldOfView))
        std::fprintf(stderr, "The automatic surface level could not be computed; the project's own level is used.\n");
    // Draw brick by brick until every brick the picture needs has been drawn, each at
    // the level its pixels need (or the finest), then keep that picture.
    octree.SetHighResDetail(options.fullResolution ? OctreeDriver::HighResDetail::Finest
                                                   : OctreeDriver::HighResDetail::Picture);
    octree.SetForceHighRes(true);
    const Raster picture = app.OffScreenRender(glm::ivec2(options.width, options.height), false, kFieldOfView);
    const int absent = CountAbsentBlocks(*project);
    const bool readable = HasReadableBlocks(*project);
    const OctreeDriver::HighResPass pass = octree.GetLastHighResPass();
    octree.SetForceHighRes(false);
    octree.SetHighResDetail(OctreeDriver::HighResDetail::Finest);

    if (!picture.Valid())
        return ReportFailure("render", "the off-screen render produced no picture");
    // A picture without any of the data would pass for a dark volume.
    if (absent > 0 && !readable)
        return ReportFailure("render", "none of the project's blocks could be read (see the log lines above); "
                                       "no picture was written");
    if (!WriteRasterPng(picture, options.out, &error, true))
        return ReportFailure("render", error);
    // The picture shows what could be read; the error lines above name the rest.
    const std::string left = absent == 0 ? std::string()
                                         : "; " + std::to_string(absent) +
                                               (absent == 1 ? " block" : " blocks") + " could not be read";
    std::printf("Wrote %s (%d x %d%s%s%s)\n", options.out.c_str(), options.width, options.height,
                options.mode.empty() ? "" : ", ", options.mode.c_str(), left.c_str());
    std::printf("Drawn from %s; at most %llu MiB held of the memory budget of %llu MiB\n",
                DescribeLevels(pass.drawnPerLevel).c_str(),
                static_cast<unsigned long long>((pass.peakResidentBytes + (1 << 20) - 1) >> 20),
                static_cast<unsigned long long>(octree.GetMemoryBudget() >> 20));
    return absent == 0 ? EXIT_SUCCESS : kRenderBlocksUnread;
}
