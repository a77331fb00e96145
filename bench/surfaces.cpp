// Surface speed: stores 200 meshes of 4 million triangles in all in a fresh
// metadata database, then times a project's store loading them into its mesh set
// (from the first load call to the last mesh in the set) and the milliseconds per
// frame of the surface pass at 1280 x 720 with half the meshes outside the view.
//
//   surfaces [--meshes n] [--triangles n] [--frames n]
//
// Run under a display (xvfb-run) for the OpenGL context.
#include "BenchClock.h"
#include "BenchContext.h"
#include "configsettings/ConfigManager.h"
#include "foundation/meshmanager/MeshBlock.h"
#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshmanager/MeshRecord.h"
#include "foundation/meshset/IMeshSetHost.h"
#include "foundation/meshset/MeshSet.h"
#include "platform/glwindow/GLWindow.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqshader/ShaderCache.h"

#include <boost/filesystem/operations.hpp>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <leveldb/options.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace fs = boost::filesystem;

namespace
{
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct BenchHost final : IMeshSetHost
{
    std::shared_ptr<MeshManager> GetMeshManager() override { return store; }
    std::shared_ptr<MeshManager> store;
};

// A grid of rows x rows quads (2 triangles each) of side 1 at z = 0, shifted by offset.
MeshRecord Sheet(int rows, const glm::vec3& offset)
{
    std::vector<float> vertices;
    const int n = rows + 1;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const float packedNormal = [] {
                const int8_t bytes[4] = {0, 0, 127, 0};
                float word = 0.0f;
                std::memcpy(&word, bytes, sizeof(word));
                return word;
            }();
            vertices.insert(vertices.end(), {offset.x + float(x) / float(rows), offset.y + float(y) / float(rows),
                                             offset.z + 0.1f * std::sin(float(x + y)), packedNormal});
        }
    std::vector<uint32_t> indices;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < rows; ++x)
        {
            const uint32_t a = uint32_t(y * n + x), b = a + 1, c = a + uint32_t(n), d = c + 1;
            indices.insert(indices.end(), {a, b, d, a, d, c});
        }
    MeshRecord record;
    record.vertexData = MeshBlock::Compress(vertices.data(), vertices.size() * 4);
    record.vertexDataSize = int32_t(vertices.size() * 4);
    record.vertexStride = 4;
    record.indexData = MeshBlock::Compress(indices.data(), indices.size() * 4);
    record.indexDataSize = int32_t(indices.size() * 4);
    record.indexSize = 4;
    record.boxMin = offset + glm::vec3(0.0f, 0.0f, -0.1f);
    record.boxMax = offset + glm::vec3(1.0f, 1.0f, 0.1f);
    return record;
}
} // namespace

int main(int argc, char** argv)
{
    int meshes = 200;
    int triangles = 4000000;
    int frames = 30;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string flag = argv[i];
        if (flag == "--meshes")
            meshes = std::max(1, std::atoi(argv[i + 1]));
        else if (flag == "--triangles")
            triangles = std::max(2, std::atoi(argv[i + 1]));
        else if (flag == "--frames")
            frames = std::max(1, std::atoi(argv[i + 1]));
        else
        {
            std::fprintf(stderr, "usage: surfaces [--meshes n] [--triangles n] [--frames n]\n");
            return 2;
        }
    }

    TQ::Platform::GLWindow window;
    if (!OpenBenchContext(window))
        return 1;
    ShaderCache::GetInstance().SetFolder("shaders/");
    for (const char* name : {"renderMeshBackFaces", "colorMeshesByLabel"})
        ConfigManager::SetBoolVariable(name, false);
    for (const char* name : {"meshTexLuminanceOn", "shinySurfaces", "useHighestMeshTagOpacity"})
        ConfigManager::SetBoolVariable(name, true);
    ConfigManager::SetFloatVariable("surfaceCutOffset", 0.0f);

    const fs::path work = fs::temp_directory_path() / fs::unique_path("zovista-surfaces-%%%%%%%%");
    fs::create_directories(work);
    ProjectIO::DBAccessor db;
    db.SetPath(work / "db");
    leveldb::Options options;
    options.create_if_missing = true;
    std::string error;
    if (!db.OpenDatabase(options, &error))
    {
        std::fprintf(stderr, "cannot open the database: %s\n", error.c_str());
        return 1;
    }
    db.AddExperiment("default");
    db.SetExperiment("default");

    // Half the meshes left of the view, half inside it.
    const int rows = std::max(1, int(std::sqrt(double(triangles) / double(meshes) / 2.0)));
    for (int i = 0; i < meshes; ++i)
    {
        const bool inside = i % 2 == 0;
        const glm::vec3 offset(inside ? float(i % 20) * 0.1f - 1.0f : -1000.0f, float(i / 20) * 0.1f - 0.5f,
                               -float(i) * 0.01f);
        db.Write("default::meshes::mesh" + std::to_string(i), Sheet(rows, offset));
    }
    std::printf("%d meshes of %d triangles each (%d in all)\n", meshes, 2 * rows * rows, 2 * rows * rows * meshes);

    BenchHost host;
    host.store = std::make_shared<MeshManager>();
    auto set = std::make_shared<MeshSet>(&host, false, true);
    const auto start = std::chrono::steady_clock::now();
    host.store->LoadTags(db);
    host.store->LoadMeshTransforms(set);
    host.store->LoadMeshes(set);
    while (!set->GetMeshNameList().empty())
    {
        host.store->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("open to all loaded: %.3f s\n", Seconds(start));

    FBO target;
    if (target.Init(kWidth, kHeight, true, false, true, false) != 0)
        return 1;
    target.Bind();
    glViewport(0, 0, kWidth, kHeight);
    glEnable(GL_DEPTH_TEST);
    TQ::Camera camera;
    camera.SetMatrices(glm::lookAt(glm::vec3(0.0f, 0.0f, 3.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f)),
                       glm::perspective(glm::radians(60.0f), float(kWidth) / float(kHeight), 0.1f, 100.0f));
    std::vector<double> times;
    for (int frame = 0; frame < frames; ++frame)
    {
        const auto begin = std::chrono::steady_clock::now();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        set->Update(nullptr, glm::vec3(0.0f, 0.0f, 3.0f), 0.016f);
        set->DrawHighlighted(&camera);
        set->Render(&camera);
        glFinish();
        times.push_back(Seconds(begin) * 1000.0);
    }
    std::sort(times.begin(), times.end());
    std::printf("frame: median %.2f ms, slowest %.2f ms, %d draw calls\n", times[times.size() / 2], times.back(),
                set->GetLastDrawCount());
    std::printf("peak resident: %.1f MB\n", double(PeakResidentBytes()) / (1024.0 * 1024.0));
    set.reset();
    host.store.reset();
    db.Close();
    fs::remove_all(work);
    return 0;
}
