#include "ProjectSession.h"

#include "core/Core.h"
#include "executiondriver/ExecutionDriver.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "platform/files/FileOperations.h"
#include "projectfileio/ProjectCreation.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "tqframework/camera/Camera.h"

#include <boost/filesystem/operations.hpp>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace
{
struct RenderMode
{
    const char* name;
    const char* render;
    const char* option; // the option switched on in that render, or null
};

// The multipurpose render blends by emission or by maximum projection; the other
// modes are renders of their own.
const RenderMode kModes[] = {
    {"emission", "MultipurposeShader", "EMISSION"},
    {"mip", "MultipurposeShader", "MAXPROJECTION"},
    {"surface", "Surface", nullptr},
    {"cinematic", "Cinematic", nullptr},
    {"slice", "Slice", nullptr},
};
} // namespace

bool ParseProjectArguments(const std::vector<std::string>& arguments, const std::vector<std::string>& valueOptions,
                           std::string& project, std::map<std::string, std::string>& values, std::string& error)
{
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& a = arguments[i];
        if (std::find(valueOptions.begin(), valueOptions.end(), a) != valueOptions.end())
        {
            if (i + 1 >= arguments.size())
            {
                error = a + " needs a value";
                return false;
            }
            values[a] = arguments[++i];
        }
        else if (!a.empty() && a[0] == '-')
        {
            error = "unknown option " + a;
            return false;
        }
        else if (project.empty())
            project = a;
        else
        {
            error = "only one project can be given";
            return false;
        }
    }
    if (project.empty())
        error = "the project file is required";
    return error.empty();
}

bool ProjectPathUsable(const std::string& project, std::string& error)
{
    boost::system::error_code fsError;
    if (!boost::filesystem::exists(project, fsError))
    {
        error = "\"" + project + "\" does not exist";
        return false;
    }
    // The engine writes into the projects it opens (their index, their metadata).
    boost::filesystem::path folder;
    std::string name;
    bool imaris = false;
    if (!ProjectIO::FindProjectFile(project, folder, name, &imaris))
        return true;
    const boost::filesystem::path file = folder / (name + (imaris ? ".ims" : ".zvg"));
    if (!boost::filesystem::is_regular_file(file, fsError))
        return true;
    const std::string why = TQ::Platform::WhyNotWritable(file);
    if (why.empty())
        return true;
    error = "the project " + project + " is read-only: its block file " + file.string() + " cannot be written (" +
            why + "), and the engine writes into the projects it opens";
    return false;
}

std::string DescribeFailedOpening(const VoxelProject& project)
{
    if (project.GetOpenError().empty())
        return std::string();
    return "\"" + project.GetPathToProjectFile().string() + "\" could not be opened: " + project.GetOpenError();
}

VoxelProject* WaitForOpenProject(ExecutionDriver& driver, double timeoutSeconds, std::string& error)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (std::chrono::steady_clock::now() < giveUp)
    {
        driver.Update();
        Core* core = driver.GetApp()->GetCore();
        VoxelProject* project = core ? core->GetCurrentProject() : nullptr;
        if (!project)
            continue;
        error = DescribeFailedOpening(*project);
        if (!error.empty())
            return nullptr;
        if (!project->IsOpen())
            continue;
        OctreeDriver& octree = project->GetOctree();
        if (octree.GetNodeCount() == 0)
        {
            error = "the project's blocks cannot be shown (see the log lines above)";
            return nullptr;
        }
        // A coarsest block that cannot be read is not waited for: the finer ones may be.
        if (!project->GetPlayback().IsBusy() && (octree.IsNodeLoaded(0) || octree.IsBlockAbsent(0)))
            return project;
    }
    Core* core = driver.GetApp()->GetCore();
    VoxelProject* project = core ? core->GetCurrentProject() : nullptr;
    if (!project)
        error = "the project did not open (see the log lines above)";
    else if (!project->IsOpen())
        error = "the project file could not be read (see the log lines above)";
    else
        error = "the project's data did not arrive in time";
    return nullptr;
}

int CountAbsentBlocks(VoxelProject& project)
{
    OctreeDriver& octree = project.GetOctree();
    int absent = 0;
    for (int node = 0; node < octree.GetNodeCount(); ++node)
        absent += octree.IsBlockAbsent(node) ? 1 : 0;
    return absent;
}

bool HasReadableBlocks(VoxelProject& project)
{
    OctreeDriver& octree = project.GetOctree();
    ProjectIO::Project file = project.GetProjectFile();
    for (int node = 0; node < octree.GetNodeCount(); ++node)
        if (file.DoesBlockExist(octree.GetFrame(), node))
            return true;
    return false;
}

const char* RenderModeNames()
{
    return "emission, mip, surface, cinematic, slice";
}

namespace
{
const RenderMode* FindRenderMode(const std::string& mode, std::string& error)
{
    for (const RenderMode& candidate : kModes)
        if (mode == candidate.name)
            return &candidate;
    error = "unknown render mode \"" + mode + "\"; the modes are " + RenderModeNames();
    return nullptr;
}
} // namespace

bool CheckRenderModeName(const std::string& mode, std::string& error)
{
    return FindRenderMode(mode, error) != nullptr;
}

bool SelectRenderMode(VoxelProject& project, const std::string& mode, std::string& error)
{
    const RenderMode* chosen = FindRenderMode(mode, error);
    if (!chosen)
        return false;
    RenderSchemes* schemes = project.GetRenderSchemes();
    if (!schemes)
    {
        error = "the project has no render settings";
        return false;
    }
    for (int i = 0; i < schemes->GetRenderCount(); ++i)
    {
        if (schemes->GetRender(i).GetName() != chosen->render)
            continue;
        schemes->ActivateRender(i, true);
        RenderSchemes::Render& render = schemes->GetCurrentRender();
        if (chosen->option)
        {
            for (const RenderMode& other : kModes)
                if (other.option && other.render == std::string(chosen->render))
                    render.EnableOption(other.option, false, true);
            render.EnableOption(chosen->option, true, true);
        }
        schemes->ApplyCurrentRender();
        return true;
    }
    error = std::string("the render scheme file has no render \"") + chosen->render + "\"";
    return false;
}

void AimCameraAtProject(TQ::Camera& camera, const VoxelProject& project, float fieldOfViewDegrees, float aspect)
{
    const ITransformation* placement = project.GetTransformation();
    if (!placement)
        return;
    const TransformationBox box = placement->GetBoundingBox();
    glm::vec3 low(1e30f), high(-1e30f);
    for (int corner = 0; corner < 8; ++corner)
    {
        const glm::vec3 local((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                              (corner & 4) ? box.max.z : box.min.z);
        const glm::vec3 world = placement->TransformPointToWorld(local);
        low = glm::min(low, world);
        high = glm::max(high, world);
    }
    const glm::vec3 centre = (low + high) * 0.5f;
    const float radius = std::max(0.5f * glm::length(high - low), 1e-3f);
    // The narrower of the two angles decides how far back the camera stands.
    const float halfVertical = glm::radians(fieldOfViewDegrees) * 0.5f;
    const float halfHorizontal = std::atan(std::tan(halfVertical) * std::max(aspect, 1e-3f));
    const float distance = radius / std::sin(std::min(halfVertical, halfHorizontal)) * 1.05f;
    const glm::vec3 from = glm::normalize(glm::vec3(0.0f, -1.0f, 0.45f));
    camera.SetUp(glm::vec3(0.0f, 0.0f, 1.0f));
    camera.SetPosition(centre + from * distance);
    camera.LookAt(centre);
    // The far plane reaches past the project to the walls of the room around it
    // (12 units across), which would otherwise be clipped away to black.
    constexpr float kRoomReach = 20.0f;
    camera.SetNearFar(std::max(0.01f, distance - 2.0f * radius), distance + 2.0f * radius + kRoomReach);
}
