// Scatter plot benchmark: a table of 100,000 rows in four float columns is rebuilt
// (points and their pick objects) and its draw lists emitted once per frame, as
// the frame thread does after the table changed; then the lists alone, as in a
// frame without changes. Prints the time of each against a 90 Hz frame and the
// peak resident memory.
//
// Usage: scatter_plot [--rows N] [--frames F]

#include "BenchClock.h"

#include "foundation/multivariatedata/IPlotHost.h"
#include "foundation/multivariatedata/Visualization.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "interactiveobject/ObjectScene.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr double kFrameSeconds = 1.0 / 90.0;

class BenchRoom final : public MVD::IPlotHost
{
public:
    GeometryRenderer* GetGeometryRenderer() override { return &renderer; }
    ObjectScene* GetObjectScene() override { return &scene; }
    GeometryRenderer renderer{0};
    ObjectScene scene;
};

MVD::DataTable MakeTable(int rows)
{
    std::vector<MVD::DataColumnPtr> columns;
    for (int c = 0; c < 4; ++c)
    {
        auto column = std::make_shared<MVD::FloatColumn>("v" + std::to_string(c));
        for (int r = 0; r < rows; ++r)
            column->SetValue(std::to_string(r), std::to_string((r * (c + 3) * 7919) % 1000) + ".5");
        columns.push_back(column);
    }
    return MVD::DataTable("bench", columns);
}
} // namespace

int main(int argc, char** argv)
{
    int rows = 100000;
    int frames = 10;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp(argv[i], "--rows") == 0)
            rows = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--frames") == 0)
            frames = std::atoi(argv[i + 1]);
    }
    if (rows <= 0 || frames <= 0)
    {
        std::fprintf(stderr, "usage: scatter_plot [--rows N] [--frames F]\n");
        return 2;
    }

    BenchRoom room;
    MVD::Visualization plot(&room, MakeTable(rows));
    plot.Build();

    auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f)
    {
        room.renderer.Clear(false);
        plot.UpdatePointValues("0", {"1.5"});
        plot.Update();
    }
    const double rebuild = Seconds(start) / frames;

    start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f)
    {
        room.renderer.Clear(false);
        plot.Update();
    }
    const double draw = Seconds(start) / frames;

    std::printf("rows %d, frames %d\n", rows, frames);
    std::printf("rebuild and draw: %.2f ms per frame (%.1f frames of 90 Hz)\n", rebuild * 1000.0,
                rebuild / kFrameSeconds);
    std::printf("draw only:        %.2f ms per frame (%.1f frames of 90 Hz)\n", draw * 1000.0, draw / kFrameSeconds);
    std::printf("spheres drawn: %zu\n", room.renderer.GetSphereIndices().size());
    std::printf("peak resident memory: %.1f MiB\n", double(PeakResidentBytes()) / (1024.0 * 1024.0));
    return 0;
}
