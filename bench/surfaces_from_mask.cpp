// Surfaces from a painted mask: writes a 512^3 16-bit project of block 64^3
// (height 3) whose voxels hold the labels of a few balls, then times the store's
// creation at depth 2 from the request to the last mesh on the GPU, and prints
// the triangles per second and the peak resident memory.
//
//   surfaces_from_mask [--size n] [--depth n] [--labels n]
//
// Run under a display (xvfb-run) for the OpenGL context.
#include "BenchClock.h"
#include "BenchContext.h"
#include "configsettings/ConfigManager.h"
#include "foundation/meshmanager/IMeshSetSink.h"
#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshmanager/SurfaceMesh.h"
#include "foundation/voxels/marchingcubes/maskpass/ProjectMaskSource.h"
#include "foundation/voxels/octree/ProgramUniforms.h"
#include "platform/glwindow/GLWindow.h"
#include "projectfileio/BlockTree.h"
#include "projectfileio/ProjectCreation.h"
#include "projectfileio/ProjectOpening.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqshader/Shader.h"

#include <boost/filesystem/operations.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = boost::filesystem;

namespace
{
constexpr int kBlock = 64;

struct Ball
{
    glm::vec3 centre;
    float radius;
    uint16_t label;
};

// The set the meshes go to; it only keeps them.
struct CountingSet final : IMeshSetSink
{
    void ApplyStoredTransform(const glm::mat4&) override {}
    void AddMeshPlaceholders(const std::vector<std::pair<std::string, Box>>&) override {}
    void AddMeshName(const std::string&) override {}
    std::vector<std::string> GetMeshNameList() const override { return {}; }
    void AddMesh(std::shared_ptr<SurfaceMesh> mesh) override { meshes.push_back(std::move(mesh)); }
    void OnMeshLoaded(const std::string&, bool) override {}
    void RefreshMeshOpacities() override {}
    std::vector<std::shared_ptr<SurfaceMesh>> GetMeshes() const override { return meshes; }
    uint64_t GetNewMeshCount() const override { return 0; }
    void SetNewMeshCount(uint64_t) override {}

    std::vector<std::shared_ptr<SurfaceMesh>> meshes;
};

// Block of node at the level that samples every `step` voxels, at block position `at`.
Raster LabelBlock(const std::vector<Ball>& balls, const glm::ivec3& at, int step)
{
    Raster block = Raster::ConstructEmpty(Raster::R16, glm::ivec3(kBlock));
    for (int z = 0; z < kBlock; ++z)
        for (int y = 0; y < kBlock; ++y)
        {
            uint8_t* line = block.GetScanLinePtr(y, z, true);
            for (int x = 0; x < kBlock; ++x)
            {
                const glm::vec3 p = glm::vec3((at * kBlock + glm::ivec3(x, y, z)) * step);
                for (const Ball& ball : balls)
                    if (glm::length(p - ball.centre) < ball.radius)
                        std::memcpy(line + size_t(x) * 2, &ball.label, 2);
            }
        }
    return block;
}

glm::ivec3 NodePosition(int node, int& level)
{
    level = 0;
    int first = 0;
    int count = 1;
    while (node >= first + count)
    {
        first = first * 8 + 1;
        count *= 8;
        ++level;
    }
    int index = node - first;
    glm::ivec3 position(0);
    for (int bit = 0; bit < level; ++bit, index /= 8)
        for (int axis = 0; axis < 3; ++axis)
            position[axis] |= (((index % 8) >> axis) & 1) << bit;
    return position;
}
} // namespace

int main(int argc, char** argv)
{
    int size = 512;
    int depth = 2;
    int labels = 4;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string flag = argv[i];
        if (flag == "--size")
            size = std::max(kBlock, std::atoi(argv[i + 1]));
        else if (flag == "--depth")
            depth = std::max(0, std::atoi(argv[i + 1]));
        else if (flag == "--labels")
            labels = std::clamp(std::atoi(argv[i + 1]), 1, 64);
        else
        {
            std::fprintf(stderr, "usage: surfaces_from_mask [--size n] [--depth n] [--labels n]\n");
            return 2;
        }
    }
    int height = 0;
    while ((kBlock << height) < size)
        ++height;
    size = kBlock << height;

    TQ::Platform::GLWindow window;
    if (!OpenBenchContext(window))
        return 1;
    ConfigManager::SetBoolVariable("positiveMask", true);
    ConfigManager::SetBoolVariable("interpolateVoxels", false);
    ConfigManager::SetBoolVariable("watertight", true);
    ConfigManager::SetBoolVariable("mcConnectedComponents", false);
    ConfigManager::SetBoolVariable("mcSimpl", false);
    TQ::Shader program;
    program.BuildCompute("", "Mask", TQ::FileSystem::OpenFile("shaders/Mask.cs", TQ::IFile::FILE_READ));
    if (!ProgramUniforms::Usable(&program))
    {
        std::fprintf(stderr, "the Mask program did not build\n");
        return 1;
    }
    program.Use();
    ProgramUniforms::SetInt(&program, "u_cullPaint", 0);
    ProgramUniforms::SetVec2(&program, "u_nativeThreshold", glm::vec2(0.0f, 1.0f));

    const fs::path work = fs::temp_directory_path() / fs::unique_path("zovista-mask-surfaces-%%%%%%%%");
    fs::create_directories(work / "data");
    fs::create_directories(work / "tmp");
    setenv("XDG_DATA_HOME", (work / "data").string().c_str(), 1);
    setenv("TMPDIR", (work / "tmp").string().c_str(), 1);

    std::vector<Ball> balls;
    std::vector<uint16_t> labelList;
    for (int l = 0; l < labels; ++l)
    {
        const float t = (float(l) + 0.5f) / float(labels);
        balls.push_back({glm::vec3(0.2f + 0.6f * t, 0.5f + 0.25f * std::sin(6.28f * t), 0.3f + 0.4f * t) *
                             float(size),
                         float(size) * 0.35f / float(labels + 1), uint16_t(l + 1)});
        labelList.push_back(uint16_t(l + 1));
    }

    const auto writeStart = std::chrono::steady_clock::now();
    {
        ProjectIO::Project project = ProjectIO::CreateProject(work, "bench");
        project.Init(ProjectIO::UINT16, ProjectIO::SingleChannel, glm::ivec3(kBlock), 1, height);
        const int nodes = static_cast<int>(ProjectIO::BlockTree::NodesUpToLevel(8, height));
        for (int node = 0; node < nodes; ++node)
        {
            int level = 0;
            const glm::ivec3 at = NodePosition(node, level);
            Raster block = LabelBlock(balls, at, 1 << (height - level));
            MemoryReservation reservation = project.GetReserver().Reserve(block.GetDataSize() * 2 + 64);
            project.AddBlock(block, 0, node, reservation, false);
        }
        project.FinilizeConversion();
        project.Close();
    }
    std::printf("project %d^3, height %d, written in %.1f s\n", size, height, Seconds(writeStart));

    ProjectIO::Project project = ProjectIO::OpenProject(work / "bench");
    auto set = std::make_shared<CountingSet>();
    double seconds = 0.0;
    {
        MeshManager store;
        store.SetDepth(depth);
        auto source = std::make_shared<ProjectMaskSource>(project, program, nullptr, nullptr);
        const auto start = std::chrono::steady_clock::now();
        store.CreateMeshFromMask(set, source, labelList, 0, 0);
        while (store.HasRunningTasks())
        {
            store.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        seconds = Seconds(start);
    }
    uint64_t triangles = 0;
    for (const auto& mesh : set->meshes)
        triangles += uint64_t(mesh->GetIndexCount() / 3);
    std::printf("meshes %zu, triangles %llu\n", set->meshes.size(), static_cast<unsigned long long>(triangles));
    std::printf("request to last mesh on the GPU: %.2f s\n", seconds);
    std::printf("triangles per second: %.0f\n", seconds > 0.0 ? double(triangles) / seconds : 0.0);
    std::printf("peak resident memory: %.0f MiB\n", double(PeakResidentBytes()) / (1024.0 * 1024.0));
    set->meshes.clear();
    project.Close();
    fs::remove_all(work);
    return 0;
}
