// Speed of the GPU analysis passes: converts a deterministic 256^3 16-bit volume
// into 32^3 bricks, draws it at the fixed levels of 64 and of 512 bricks, and
// prints the milliseconds of one frame alone and of one frame with a histogram
// pass and with a count pass (each pass reads its result back within the frame).
//
//   analysis [--frames n]
//
// Run under a display (xvfb-run) for the OpenGL context.
#include "BenchContext.h"
#include "SampleVolume.h"
#include "configsettings/ConfigManager.h"
#include "foundation/voxels/TIFFReader.h"
#include "foundation/voxels/conversion/ConversionDriver.h"
#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "platform/glwindow/GLWindow.h"
#include "projectfileio/ProjectCreation.h"
#include "projectfileio/ProjectOpening.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <boost/filesystem/operations.hpp>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace
{
constexpr int kSize = 256;
constexpr int kBrick = 32;
constexpr int kView = 512;

// The volume scaled to two metres across, centred on the origin.
class BenchPlacement final : public IVolumePlacement
{
public:
    explicit BenchPlacement(float extent) : m_half(extent * 0.5f), m_scale(2.0f / extent) {}
    OctreeBox GetBoundingBox() const override { return {glm::vec3(-m_half), glm::vec3(m_half)}; }
    glm::mat4 GetCorrectedTransform() const override { return glm::scale(glm::mat4(1.0f), glm::vec3(m_scale)); }
    glm::mat4 GetCorrectedInverseTransform() const override
    {
        return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f / m_scale));
    }
    float GetScale() const override { return m_scale; }

private:
    float m_half;
    float m_scale;
};

class BenchHost final : public IOctreeHost
{
public:
    glm::vec3 GetHeadPosition() const override { return head; }
    std::array<int, 4> QueryFreeVideoMemory() override { return {1024 * 1024, 0, 0, 0}; }
    bool IsTabletEnabled() const override { return false; }
    void AddWireBox(bool, const OctreeBox&, const glm::ivec4&) override {}
    glm::vec3 head{0.0f, -3.0f, 0.5f};
};

std::string Convert(const fs::path& work)
{
    const std::string tiff = (work / "analysis.tif").string();
    std::string error;
    if (!WriteSampleVolume(tiff, glm::ivec3(kSize), 7, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return {};
    }
    ProjectIO::Project created = ProjectIO::CreateProject(work, "analysis");
    {
        ConversionDriver conversion;
        conversion.SetBrickVoxelCeiling(uint64_t(kBrick) * kBrick * kBrick);
        conversion.SetInput(OpenTIFF(tiff));
        conversion.SetOutput(created);
        conversion.Start();
    }
    const bool converted = created.GetStatus() == ProjectIO::PS_CONVERSION_DONE;
    const std::string path = created.GetPathToZvgFile().string();
    created.Close();
    fs::remove(tiff);
    return converted ? path : std::string();
}

double Median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0.0 : ms[ms.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    int frames = 10;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc)
            frames = std::max(1, std::atoi(argv[++i]));
        else
        {
            std::fprintf(stderr, "usage: analysis [--frames n]\n");
            return 2;
        }
    }
    TQ::Platform::GLWindow window;
    if (!OpenBenchContext(window))
        return 1;
    ShaderCache::GetInstance().SetFolder("shaders/");
    TextureManager::GetInstance().SetSearchPath("Textures/");
    ConfigManager::SetIntVariable("maxLevel", 0);
    ConfigManager::SetFloatVariable("blockStop", 0.6f);
    RenderSchemes::OpenSchemeFile("shaders/RenderSchemes.xml");
    RenderSchemes schemes;
    DenseVoxelRenderer renderer;
    renderer.Init(100, 100);
    renderer.SetDistortion(false);
    FBO target;
    if (target.Init(kView, kView, true, false, true, false) != 0)
        return 1;

    const fs::path work = fs::temp_directory_path() / fs::unique_path("zovista-analysis-%%%%%%%%");
    fs::create_directories(work);
    const std::string projectPath = Convert(work);
    ProjectIO::Project project = projectPath.empty() ? ProjectIO::Project() : ProjectIO::OpenProject(projectPath);
    int status = 0;
    if (project.IsEmpty() || project.GetStatus() != ProjectIO::PS_VALID || project.GetPyramidHeight() < 3)
    {
        std::fprintf(stderr, "cannot convert or open the %d^3 volume in %d^3 bricks\n", kSize, kBrick);
        status = 1;
    }
    else
    {
        const float extent = float(project.GetBlockSize().x) * float(1 << project.GetPyramidHeight());
        BenchPlacement placement(extent);
        BenchHost host;
        OctreeDriver driver;
        if (!driver.Init(project, &placement, &schemes, &renderer, &host, false))
            status = 1;
        TQ::Camera camera;
        camera.SetUp(glm::vec3(0.0f, 0.0f, 1.0f));
        camera.SetPerspective(50.0f, 1.0f);
        camera.SetNearFar(0.05f, 50.0f);
        camera.SetPixelsPerRadian(float(kView) / glm::radians(50.0f));
        camera.SetPosition(host.head);
        camera.LookAt(glm::vec3(0.0f));
        camera.SetFrustum();
        const auto frame = [&](const std::function<void()>& request) {
            target.Bind();
            glViewport(0, 0, kView, kView);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            driver.SetDrawnEye(camera, host.head);
            driver.Update();
            request();
            const auto start = std::chrono::steady_clock::now();
            driver.Draw(target.GetDepthTexture()->GetName(), false, &camera);
            glFinish();
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        };
        for (int level = 2; status == 0 && level <= 3; ++level)
        {
            const size_t bricks = size_t(1) << (3 * level);
            driver.SetResolutionMode(1);
            driver.UpdateFixedLevel(level, true);
            for (int i = 0; i < 400 && driver.GetDrawList().size() < bricks; ++i)
                frame([] {});
            if (driver.GetDrawList().size() < bricks)
            {
                std::fprintf(stderr, "only %zu of %zu bricks became resident\n", driver.GetDrawList().size(), bricks);
                status = 1;
                break;
            }
            std::vector<double> plain, histogram, count;
            for (int i = 0; i < frames; ++i)
            {
                plain.push_back(frame([] {}));
                histogram.push_back(frame([&] { driver.SetCreateHistogram(true); }));
                count.push_back(frame([&] { driver.SetCountVolume(true); }));
            }
            std::printf("%4zu bricks: frame %7.1f ms, with histogram pass %7.1f ms, with count pass %7.1f ms "
                        "(median of %d)\n",
                        driver.GetDrawList().size(), Median(plain), Median(histogram), Median(count), frames);
        }
        driver.ClearCache();
    }
    project.Close();
    boost::system::error_code e;
    fs::remove_all(ProjectIO::GetWorkingDatabaseFolder(work / "analysis", "analysis"), e);
    fs::remove_all(work, e);
    return status;
}
