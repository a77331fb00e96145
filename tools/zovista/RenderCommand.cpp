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
#include <cstdio>
#include <cstdlib>
#include <thread>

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
};

// Takes a flag out of the arguments; true when it was there.
bool TakeFlag(std::vector<std::string>& arguments, const std::string& flag)
{
    const auto found = std::remove(arguments.begin(), arguments.end(), flag);
    const bool present = found != arguments.end();
    arguments.erase(found, arguments.end());
    return present;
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
    options.storedWindow = TakeFlag(arguments, "--stored-window");
    std::map<std::string, std::string> values;
    if (!ParseProjectArguments(arguments, {"--out", "--size", "--mode"}, options.project, values, error))
        return false;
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
    RenderOptions options;
    std::string error;
    if (!ParseOptions(arguments, options, error))
        return ReportFailure("render", error + "\nusage: zovista render <project> --out <png> [--size WxH] [--mode " +
                    RenderModeNames() + "] [--room] [--stored-window]");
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
    if (!options.storedWindow &&
        !ApplyAutomaticWindow(driver, *project, glm::ivec2(options.width, options.height), kFieldOfView))
        std::fprintf(stderr, "The automatic window could not be computed; the project's own window is used.\n");
    // Draw until every brick the view needs is on the card, then keep that picture.
    project->GetOctree().SetForceHighRes(true);
    const Raster picture = app.OffScreenRender(glm::ivec2(options.width, options.height), false, kFieldOfView);
    const int absent = CountAbsentBlocks(*project);
    project->GetOctree().SetForceHighRes(false);
    if (!picture.Valid())
        return ReportFailure("render", "the off-screen render produced no picture");
    if (!WriteRasterPng(picture, options.out, &error, true))
        return ReportFailure("render", error);
    // The picture shows what could be read; the error lines above name the rest.
    const std::string left = absent == 0 ? std::string()
                                         : "; " + std::to_string(absent) +
                                               (absent == 1 ? " block" : " blocks") + " could not be read";
    std::printf("Wrote %s (%d x %d%s%s%s)\n", options.out.c_str(), options.width, options.height,
                options.mode.empty() ? "" : ", ", options.mode.c_str(), left.c_str());
    return EXIT_SUCCESS;
}
