// Ray-casting speed: converts a deterministic 16-bit volume of each size, then
// renders 30 frames of a view circling the volume at 1280 x 720 in the emission and
// the maximum-intensity mode and prints the median and slowest milliseconds per
// frame. One PNG per size and mode is written for a person to look at.
//
// The floor beside each figure is the same frame with the camera turned away from
// the volume: the target, the depth conversion and the composite at full size,
// everything a frame costs but the ray casting.
//
// With --peers the same volume goes through VTK's CPU and GPU ray casters
// (peers/vtk_render.py, Debian's python3-vtk9) on the same view path, alternating
// with the engine --repeat times (default 3); the medians of the runs and the
// ratios (peer time / engine time: above 1 the engine is faster) are printed.
//
//   render [--sizes n ...] [--frames n] [--out folder] [--peers] [--repeat n]
//
// Run under a display (xvfb-run) for the OpenGL context.
#include "AllowedCores.h"
#include "BenchContext.h"
#include "RunPeer.h"
#include "SampleVolume.h"
#include "configsettings/ConfigManager.h"
#include "foundation/voxels/TIFFReader.h"
#include "foundation/voxels/conversion/ConversionDriver.h"
#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterPng.h"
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
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace
{
// A figure as the guard reads it.
std::string Fixed(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f", value);
    return text;
}

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// The volume scaled to two metres across its longest side, centred on the origin.
class BenchPlacement final : public IVolumePlacement
{
public:
    explicit BenchPlacement(glm::vec3 extent)
        : m_half(extent * 0.5f), m_scale(2.0f / std::max(extent.x, std::max(extent.y, extent.z)))
    {
    }
    OctreeBox GetBoundingBox() const override { return {-m_half, m_half}; }
    glm::mat4 GetCorrectedTransform() const override { return glm::scale(glm::mat4(1.0f), glm::vec3(m_scale)); }
    glm::mat4 GetCorrectedInverseTransform() const override
    {
        return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f / m_scale));
    }
    float GetScale() const override { return m_scale; }

private:
    glm::vec3 m_half;
    float m_scale;
};

class BenchHost final : public IOctreeHost
{
public:
    glm::vec3 GetHeadPosition() const override { return head; }
    std::array<int, 4> QueryFreeVideoMemory() override { return {512 * 1024, 0, 0, 0}; }
    bool IsTabletEnabled() const override { return false; }
    void AddWireBox(bool, const OctreeBox&, const glm::ivec4&) override {}
    glm::vec3 head{0.0f};
};

std::string SampleTiff(const fs::path& work, int n)
{
    return (work / ("render" + std::to_string(n) + ".tif")).string();
}

// Converts the sample volume of size n; the TIFF stays for the peers when keepTiff.
std::string Convert(const fs::path& work, int n, bool keepTiff)
{
    const std::string name = "render" + std::to_string(n);
    const std::string tiff = SampleTiff(work, n);
    std::string error;
    if (!WriteSampleVolume(tiff, glm::ivec3(n), 11, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return {};
    }
    ProjectIO::Project created = ProjectIO::CreateProject(work, name);
    {
        ConversionDriver conversion;
        conversion.SetInput(OpenTIFF(tiff));
        conversion.SetOutput(created);
        conversion.Start();
    }
    const bool converted = created.GetStatus() == ProjectIO::PS_CONVERSION_DONE;
    const std::string path = created.GetPathToZvgFile().string();
    created.Close();
    if (!keepTiff)
        fs::remove(tiff);
    return converted ? path : std::string();
}

struct Timing
{
    double median = 0.0;
    double slowest = 0.0;
};

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// An empty png writes no picture; away turns the camera from the volume (the floor).
Timing RenderMode(OctreeDriver& driver, BenchHost& host, FBO& target, int frames, const std::string& png,
                  bool away = false)
{
    TQ::Camera camera;
    camera.SetUp(glm::vec3(0.0f, 0.0f, 1.0f));
    camera.SetPerspective(50.0f, float(kWidth) / float(kHeight));
    camera.SetNearFar(0.05f, 50.0f);
    camera.SetPixelsPerRadian(float(kHeight) / glm::radians(50.0f));
    const auto place = [&](float angle) {
        host.head = glm::vec3(3.0f * std::sin(angle), -3.0f * std::cos(angle), 0.8f);
        camera.SetPosition(host.head);
        camera.LookAt(away ? 2.0f * host.head : glm::vec3(0.0f));
        camera.SetFrustum();
    };
    const auto frame = [&]() {
        target.Bind();
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        driver.SetDrawnEye(camera, host.head);
        driver.Update();
        driver.Draw(target.GetDepthTexture()->GetName(), false, &camera);
        glFinish();
    };
    // Let the first view stream in before timing.
    place(0.0f);
    for (int i = 0; i < 200 && (i < 3 || driver.GetCountOfMissingBlock() > 0); ++i)
        frame();
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i)
    {
        place(6.2831853f * float(i) / float(frames));
        const auto start = std::chrono::steady_clock::now();
        frame();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const Timing timing{sorted[sorted.size() / 2], sorted.back()};
    if (png.empty())
        return timing;
    Raster pixels = Raster::ConstructEmpty(Raster::RGBA8, glm::ivec3(kWidth, kHeight, 1));
    target.BindRead();
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.GetData());
    for (uint64_t i = 3; i < pixels.GetDataSize(); i += 4)
        pixels.GetData()[i] = 255;
    std::string error;
    if (!WriteRasterPng(pixels, png, &error, true)) // GL rows run bottom-up
        std::fprintf(stderr, "%s\n", error.c_str());
    return timing;
}

// Runs the VTK script over the sample TIFF; adds each "peer <mapper> <mode> median
// <ms> ..." line's median to medians["<mapper> <mode>"]. False when it fails.
bool RunVtkPeer(const std::string& tiff, int frames, const std::string& pngPrefix,
                std::map<std::string, std::vector<double>>& medians)
{
    std::string output;
    std::string error;
    const std::vector<std::string> arguments = {"/usr/bin/python3", std::string(ZV_BENCH_PEERS_DIR) + "/vtk_render.py",
                                                "--tiff",           tiff,
                                                "--frames",         std::to_string(frames),
                                                "--png-prefix",     pngPrefix};
    if (!RunPeer(arguments, output, error))
    {
        std::fprintf(stderr, "VTK peer: %s (is python3-vtk9 installed?)\n", error.c_str());
        return false;
    }
    std::istringstream lines(output);
    std::string word, mapper, mode, label;
    double median = 0.0;
    while (lines >> word)
        if (word == "peer" && lines >> mapper >> mode >> label >> median && label == "median")
            medians[mapper + " " + mode].push_back(median);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    int frames = 30;
    int repeat = 3;
    bool peers = false;
    // The pictures of the last frames go beside the other temporary files, not into
    // the folder the command runs in (the guard runs it from the repository).
    fs::path out = fs::temp_directory_path() / "zovista-bench-render";
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--sizes")
            while (i + 1 < argc && argv[i + 1][0] != '-')
                sizes.push_back(std::max(16, std::atoi(argv[++i])));
        else if (a == "--frames" && i + 1 < argc)
            frames = std::max(1, std::atoi(argv[++i]));
        else if (a == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (a == "--peers")
            peers = true;
        else if (a == "--repeat" && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else
        {
            std::fprintf(stderr,
                         "usage: render [--sizes n ...] [--frames n] [--out folder] [--peers] [--repeat n]\n");
            return 2;
        }
    }
    if (!peers)
        repeat = 1;
    if (sizes.empty())
        sizes = {256, 512};

    TQ::Platform::GLWindow window;
    if (!OpenBenchContext(window))
        return 1;
    ShaderCache::GetInstance().SetFolder("shaders/");
    TextureManager::GetInstance().SetSearchPath("Textures/");
    ConfigManager::SetIntVariable("maxLevel", 0);
    ConfigManager::SetFloatVariable("blockStop", 0.6f);
    ConfigManager::SetBoolVariable("interpolateVoxels", true);
    RenderSchemes::OpenSchemeFile("shaders/RenderSchemes.xml");
    RenderSchemes schemes;
    DenseVoxelRenderer renderer;
    renderer.Init(100, 100);
    renderer.SetDistortion(false);
    FBO target;
    if (target.Init(kWidth, kHeight, true, false, true, false) != 0)
        return 1;

    const fs::path work = fs::temp_directory_path() / fs::unique_path("zovista-render-%%%%%%%%");
    fs::create_directories(work);
    fs::create_directories(out);
    int status = 0;
    std::vector<std::string> ratios;
    for (int n : sizes)
    {
        const std::string projectPath = Convert(work, n, peers);
        ProjectIO::Project project = projectPath.empty() ? ProjectIO::Project() : ProjectIO::OpenProject(projectPath);
        if (project.IsEmpty() || project.GetStatus() != ProjectIO::PS_VALID)
        {
            std::fprintf(stderr, "cannot convert or open the %d^3 volume\n", n);
            status = 1;
            continue;
        }
        const glm::vec3 extent = glm::vec3(project.GetBlockSize()) * float(1 << project.GetPyramidHeight());
        BenchPlacement placement(extent);
        BenchHost host;
        OctreeDriver driver;
        if (!driver.Init(project, &placement, &schemes, &renderer, &host, false))
        {
            status = 1;
            continue;
        }
        RenderSchemes::Render& render = schemes.GetCurrentRender();
        struct Mode
        {
            const char* name;
            const char* option;
        };
        const Mode modes[] = {Mode{"emission", "EMISSION"}, Mode{"mip", "MAXPROJECTION"}};
        std::map<std::string, std::vector<double>> medians;
        std::map<std::string, double> slowest;
        bool peersRan = peers;
        for (int run = 0; run < repeat; ++run)
        {
            for (const Mode mode : modes)
            {
                render.EnableOption("EMISSION", false, true);
                render.EnableOption("MAXPROJECTION", false, true);
                render.EnableOption(mode.option, true, true);
                const std::string png = (out / ("render-" + std::to_string(n) + "-" + mode.name + ".png")).string();
                const Timing t = RenderMode(driver, host, target, frames, run == 0 ? png : std::string());
                medians[std::string("engine ") + mode.name].push_back(t.median);
                slowest[mode.name] = std::max(slowest[mode.name], t.slowest);
                medians[std::string("floor ") + mode.name].push_back(
                    RenderMode(driver, host, target, frames, std::string(), true).median);
                if (run == 0)
                    std::printf("%4d^3 %-9s median %7.1f ms/frame, slowest %7.1f ms  (%s)\n", n, mode.name, t.median,
                                t.slowest, png.c_str());
            }
            if (peersRan)
            {
                const std::string prefix = run == 0 ? (out / ("vtk-" + std::to_string(n))).string() : std::string();
                peersRan = RunVtkPeer(SampleTiff(work, n), frames, prefix, medians);
            }
            if (repeat > 1)
            {
                // Each run's medians, to show the spread behind the medians of the runs.
                std::printf("%4d^3 run %d:", n, run + 1);
                for (const auto& [name, values] : medians)
                    if (name.rfind("floor", 0) != 0 && values.size() == size_t(run) + 1)
                    {
                        const std::string shown = name.rfind("fixed", 0) == 0 ? "VTK CPU" + name.substr(5)
                                                  : name.rfind("gpu", 0) == 0 ? "VTK GPU" + name.substr(3)
                                                                              : name;
                        std::printf("  %s %.1f", shown.c_str(), values.back());
                    }
                std::printf(" ms\n");
            }
        }
        for (const Mode mode : modes)
        {
            const double engine = Median(medians[std::string("engine ") + mode.name]);
            const double floor = Median(medians[std::string("floor ") + mode.name]);
            std::printf("%4d^3 %-9s engine %7.1f ms (median of %d runs, slowest frame %.1f), floor %6.1f ms, "
                        "ratio to floor %5.2f\n",
                        n, mode.name, engine, repeat, slowest[mode.name], floor, floor > 0.0 ? engine / floor : 0.0);
            // The lines bench/guard.py reads, named by volume, mode and core count.
            const std::string figure =
                "render." + std::to_string(n) + "." + mode.name + ".t" + std::to_string(AllowedCores().size());
            if (floor > 0.0)
                ratios.push_back("ratio: " + figure + ".to_floor " + Fixed(engine / floor) + " lower");
            if (!peersRan)
                continue;
            const double cpu = Median(medians[std::string("fixed ") + mode.name]);
            const double gpu = Median(medians[std::string("gpu ") + mode.name]);
            std::printf("%4d^3 %-9s VTK CPU %7.1f ms, VTK GPU %7.1f ms; peer / engine: CPU %5.2f, GPU %5.2f\n", n,
                        mode.name, cpu, gpu, engine > 0.0 ? cpu / engine : 0.0, engine > 0.0 ? gpu / engine : 0.0);
            if (engine > 0.0)
            {
                ratios.push_back("ratio: " + figure + ".vtk_cpu_over_engine " + Fixed(cpu / engine) + " higher");
                ratios.push_back("ratio: " + figure + ".vtk_gpu_over_engine " + Fixed(gpu / engine) + " higher");
            }
        }
        if (peers && !peersRan)
            status = 1;
        fs::remove(SampleTiff(work, n));
        driver.ClearCache();
        project.Close();
        boost::system::error_code e;
        fs::remove_all(ProjectIO::GetWorkingDatabaseFolder(work / ("render" + std::to_string(n)), "render" + std::to_string(n)), e);
    }
    boost::system::error_code e;
    fs::remove_all(work, e);
    for (const std::string& line : ratios)
        std::printf("%s\n", line.c_str());
    return status;
}
