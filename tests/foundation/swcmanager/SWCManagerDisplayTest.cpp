#include "SkeletonStoreFixture.h"

#include "foundation/swcmanager/SkeletonPalette.h"

#include "capture/CaptureManager.h"
#include "capture/CaptureReciever.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "taskmanager/taskmanager.h"

#include <boost/filesystem.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

using Access = SWCManagerTestAccess;
using ZvTest::SkeletonStoreFixture;

namespace
{
class FakeScene final : public ISkeletonScene
{
public:
    float GetScale() const override { return 1.0f; }
    int GetCutPlanes(std::vector<glm::vec4>& planes) override
    {
        planes = {glm::vec4(1, 0, 0, 0)};
        return 1;
    }
};

struct Drawn
{
    explicit Drawn(SWCManager& store) : renderer(4)
    {
        FakeScene scene;
        store.Update(renderer, scene);
    }
    const GeometryVertex& Sphere(size_t i) const { return renderer.GetVertices()[renderer.GetSphereIndices()[i]]; }
    glm::ivec3 Colour(const GeometryVertex& v) const { return {v.r, v.g, v.b}; }
    GeometryRenderer renderer;
};

// Vertices 0-1 (one tree, radius 2 at 0), 5 alone, with the given types.
void LoadTwoTrees(SkeletonStoreFixture& f)
{
    f.PutVertex(0, 0, 0, 0, 2, 25);
    f.PutVertex(1, 10, 0, 0, 1, 2);
    f.PutVertex(5, 0, 30, 0, 1, 3);
    f.PutEdge(0, 1);
    f.Load();
}
} // namespace

TEST(SWCManagerDisplay, VerticesAndEdgesColouredByTypeOrComponent)
{
    SkeletonStoreFixture f;
    ConfigManager::SetBoolVariable("componentColoring", false);
    ConfigManager::SetBoolVariable("cutSWC", false);
    LoadTwoTrees(f);
    {
        Drawn d(f.store);
        ASSERT_EQ(d.renderer.GetSphereIndices().size(), 3u);
        ASSERT_EQ(d.renderer.GetSWCCylinderIndices().size(), 2u);
        EXPECT_FLOAT_EQ(d.Sphere(0).size, 2.0f);
        EXPECT_FLOAT_EQ(d.renderer.GetVertices()[d.renderer.GetSWCCylinderIndices()[0]].size, 2.0f);
        EXPECT_EQ(d.Colour(d.Sphere(0)), glm::ivec3(127, 255, 0)); // type 25 is entry 1
        EXPECT_EQ(d.Colour(d.Sphere(1)), glm::ivec3(0, 255, 255));
        EXPECT_EQ(d.Colour(d.Sphere(2)), glm::ivec3(127, 0, 255));
        EXPECT_EQ(d.renderer.GetClipPlaneCount(), 0);
    }
    // The setting is read again on the next frame; so are the cut planes.
    ConfigManager::SetBoolVariable("componentColoring", true);
    ConfigManager::SetBoolVariable("cutSWC", true);
    {
        Drawn d(f.store);
        EXPECT_EQ(d.Colour(d.Sphere(0)), glm::ivec3(127, 255, 0));
        EXPECT_EQ(d.Colour(d.Sphere(2)), glm::ivec3(0, 255, 255));
        EXPECT_EQ(d.renderer.GetClipPlaneCount(), 1);
    }
    // A vertex without a component is red.
    glm::vec3 p(0.0f, 0.0f, 90.0f);
    f.store.InsertPoint(p, 1.0f, 2);
    {
        Drawn d(f.store);
        EXPECT_EQ(d.Colour(d.Sphere(3)), glm::ivec3(255, 0, 0));
    }
    ConfigManager::SetBoolVariable("componentColoring", false);
    ConfigManager::SetBoolVariable("cutSWC", false);
}

TEST(SWCManagerDisplay, NothingIsDrawnWhenHiddenOrBusy)
{
    SkeletonStoreFixture f;
    LoadTwoTrees(f);
    f.store.SetHelperNodes({{0, 0, 0}});
    f.store.SetShowSWC(false);
    EXPECT_FALSE(f.store.GetShowSWC());
    EXPECT_TRUE(Drawn(f.store).renderer.GetVertices().empty());
    f.store.SetShowSWC(true);
    std::lock_guard<std::mutex> busy(Access::Mutex(f.store));
    std::thread([&] { EXPECT_TRUE(Drawn(f.store).renderer.GetVertices().empty()); }).join();
}

TEST(SWCManagerDisplay, HelperGraphTracesAndShollSpheres)
{
    SkeletonStoreFixture f;
    LoadTwoTrees(f);
    f.store.SetHelperNodes({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    f.store.RecalculateHelperGraph();
    f.store.ComputeShortestPath({0, 2}, false);
    {
        // Hidden graph: no traces or helper edges, grey helper nodes of size E.
        Drawn d(f.store);
        EXPECT_EQ(d.renderer.GetSWCCylinderIndices().size(), 2u);
        ASSERT_EQ(d.renderer.GetSphereIndices().size(), 6u);
        EXPECT_EQ(d.Colour(d.Sphere(5)), glm::ivec3(200, 200, 200));
        EXPECT_FLOAT_EQ(d.Sphere(5).size, 1.0f);
    }
    f.store.SetVisualizeHelperGraph(true);
    {
        // 4 helper edges, 2 trace segments and the skeleton's edge.
        Drawn d(f.store);
        EXPECT_EQ(d.renderer.GetSWCCylinderIndices().size(), 2u * 7u);
    }

    f.store.SetShollOrigin(0);
    f.store.SetShollRadius(4.0f); // the farthest member lies 10 away
    EXPECT_EQ(f.store.GetShollSphereCount(), 3);
    Drawn d(f.store);
    EXPECT_EQ(d.renderer.GetSphereIndices().size(), 6u);
    const auto& points = d.renderer.GetPointIndices();
    ASSERT_EQ(points.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        const GeometryVertex& v = d.renderer.GetVertices()[points[i]];
        EXPECT_FLOAT_EQ(v.size, 4.0f * float(3 - i));
        EXPECT_EQ(v.a, 25);
        EXPECT_EQ(d.Colour(v), SkeletonPalette::GetColor(3 - i));
    }
}

namespace
{
struct ShollFixture : SkeletonStoreFixture
{
    ShollFixture() { setenv("XDG_DOCUMENTS_DIR", (dir / "docs").string().c_str(), 1); }
    ~ShollFixture() { unsetenv("XDG_DOCUMENTS_DIR"); }
    // The one file of that extension in the documents folder.
    std::string ReadOutput(const std::string& extension, bool* found = nullptr)
    {
        const boost::filesystem::path folder = dir / "docs";
        if (boost::filesystem::exists(folder))
            for (const auto& entry : boost::filesystem::recursive_directory_iterator(folder))
                if (entry.path().extension() == extension)
                {
                    EXPECT_EQ(entry.path().filename().string().rfind("sholl_", 0), 0u);
                    if (found)
                        *found = true;
                    std::ifstream in(entry.path().string(), std::ios::binary);
                    std::stringstream bytes;
                    bytes << in.rdbuf();
                    return bytes.str();
                }
        if (found)
            *found = false;
        return {};
    }
};
} // namespace

TEST(SWCManagerSholl, CrossingsPerSphereInTheTable)
{
    ShollFixture f;
    // Origin 0 at 0; a chain to 2.5 intervals, a vertex exactly on sphere 1 with an
    // edge inwards and one outwards; another tree is ignored.
    f.PutVertex(0, 0, 0, 0, 1);
    f.PutVertex(1, 5, 0, 0, 1);   // 0.5 intervals
    f.PutVertex(2, 25, 0, 0, 1);  // 2.5
    f.PutVertex(3, 0, 10, 0, 1);  // exactly on sphere 1
    f.PutVertex(4, 0, 15, 0, 1);  // 1.5
    f.PutVertex(9, 500, 0, 0, 1); // another tree
    f.PutVertex(10, 0, 0, 500, 1);
    f.PutEdge(0, 1);
    f.PutEdge(1, 2);
    f.PutEdge(0, 3);
    f.PutEdge(3, 4);
    f.PutEdge(9, 10);
    f.Load();
    f.store.SetShollOrigin(0);
    f.store.SetShollRadius(10.0f);
    ASSERT_EQ(f.store.GetShollSphereCount(), 3);
    f.store.ComputeShollAnalysis("um", nullptr);
    // Edge 1-2 crosses 1 and 2; 0-3 ends on sphere 1 (no crossing); 3-4 crosses 1.
    EXPECT_EQ(f.ReadOutput(".csv"), "# Dendrite Length: 40.000000um\r\n"
                                    "# Total Intersections: 3\r\n"
                                    "Sphere Number, Radius (um), Intersection Count\r\n"
                                    "1, 10.00, 2\r\n"
                                    "2, 20.00, 1\r\n"
                                    "3, 30.00, 0\r\n");
}

TEST(SWCManagerSholl, SphereCountLimitsAndUnusableIntervals)
{
    ShollFixture f;
    f.PutVertex(0, 0, 0, 0, 1);
    f.PutVertex(1, 1250, 0, 0, 1);
    f.PutVertex(7, 3, 3, 3, 1); // a vertex without edges has no component entry
    f.PutEdge(0, 1);
    f.Load();
    f.store.SetShollOrigin(0);
    f.store.SetShollRadius(10.0f);
    EXPECT_EQ(f.store.GetShollSphereCount(), 125);
    for (float interval : {9.99f, 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        f.store.SetShollRadius(interval);
        EXPECT_EQ(f.store.GetShollSphereCount(), 0) << interval;
    }
    f.store.ComputeShollAnalysis("", nullptr);
    EXPECT_EQ(f.ReadOutput(".csv"), "# Dendrite Length: 1250.000000\r\n"
                                    "# Total Intersections: 0\r\n"
                                    "Sphere Number, Radius (units), Intersection Count\r\n");
}

TEST(SWCManagerSholl, NoComponentNoFileAndThePictureIsWritten)
{
    ShollFixture f;
    f.PutVertex(0, 0, 0, 0, 1);
    f.PutVertex(1, 10, 0, 0, 1);
    f.PutEdge(0, 1);
    f.Load();
    CaptureManager capture(nullptr);
    f.store.ComputeShollAnalysis("um", &capture); // no origin yet
    glm::vec3 p(0.0f);
    const int64_t lone = f.store.InsertPoint(p, 1.0f, 0);
    f.store.SetShollOrigin(lone);
    f.store.ComputeShollAnalysis("um", &capture);
    bool found = true;
    f.ReadOutput(".csv", &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(capture.GetCaptureReceiver(), nullptr);

    f.store.SetShollOrigin(0);
    f.store.SetShollRadius(5.0f);
    f.store.ComputeShollAnalysis("um", &capture);
    EXPECT_TRUE(capture.GetIsThumbnailCapture());
    auto receiver = capture.GetCaptureReceiver();
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(receiver->GetSize(), glm::ivec2(1024));
    const Raster frame = Raster::ConstructEmpty(Raster::RGB8, glm::ivec3(64, 64, 1));
    receiver->PushFrame(frame);
    EXPECT_FALSE(capture.GetIsThumbnailCapture());
    TaskManager::GetInstance().WaitUntilIdle();
    std::string png;
    for (int i = 0; i < 100 && png.empty(); ++i)
    {
        TaskManager::GetInstance().WaitUntilIdle();
        png = f.ReadOutput(".png");
        if (png.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
}
