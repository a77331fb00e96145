// Speed of the skeleton store: prints the milliseconds of one frame's drawing of a
// 1,000,000-vertex skeleton and of one helper-graph rebuild over 100,000 nodes.
//
//   skeleton [--frames n]
#include "configsettings/ConfigManager.h"
#include "foundation/swcmanager/SWCManager.h"
#include "geometryrenderer/GeometryRenderer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace
{
class BenchScene final : public ISkeletonScene
{
public:
    float GetScale() const override { return 1.0f; }
    int GetCutPlanes(std::vector<glm::vec4>& planes) override
    {
        planes.clear();
        return 0;
    }
};

double Milliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}
} // namespace

int main(int argc, char** argv)
{
    int frames = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--frames") == 0)
            frames = std::max(1, std::atoi(argv[i + 1]));
    ConfigManager::SetBoolVariable("demoMode", true);
    ConfigManager::SetBoolVariable("loopControl", false);
    ConfigManager::SetBoolVariable("componentColoring", true);
    ConfigManager::SetBoolVariable("cutSWC", false);

    // A branching skeleton of 1,000,000 vertices: each joins one of the last 100.
    SWCManager store;
    std::mt19937 random(1);
    constexpr int kVertices = 1000000;
    for (int i = 0; i < kVertices; ++i)
    {
        glm::vec3 position(float(i % 1000), float(i / 1000), float(random() % 100));
        const int64_t id = store.InsertPoint(position, 1.0f, i % 8);
        if (i > 0)
            store.InsertEdge(id, id - 1 - int64_t(random() % std::min<int64_t>(id, 100)));
    }
    BenchScene scene;
    double total = 0.0;
    for (int f = 0; f < frames; ++f)
    {
        GeometryRenderer renderer(8);
        const auto start = std::chrono::steady_clock::now();
        store.Update(renderer, scene);
        total += Milliseconds(start);
    }
    std::printf("skeleton frame, %d vertices: %.1f ms\n", kVertices, total / frames);

    // 100,000 helper nodes with about 100 neighbours each within the radius of 15.
    std::uniform_real_distribution<double> coordinate(0.0, 240.0);
    pointVec nodes;
    for (int i = 0; i < 100000; ++i)
        nodes.push_back({coordinate(random), coordinate(random), coordinate(random)});
    store.SetHelperNodes(nodes);
    const auto start = std::chrono::steady_clock::now();
    const int64_t edges = store.RecalculateHelperGraph();
    std::printf("helper graph rebuild, %zu nodes, %lld edges: %.1f ms\n", nodes.size(), (long long)edges,
                Milliseconds(start));
    return 0;
}
