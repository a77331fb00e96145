#include "PictureWindow.h"

#include "executiondriver/ExecutionDriver.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "projects/voxelproject/VoxelProject.h"
#include "zvapplication/zvApplication.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
// The histogram pass runs within the draw that follows the request; a request
// that another histogram holds up waits one more. The bound only ends a wait on
// a view that draws nothing.
constexpr int kMaxDraws = 8;
constexpr int kPlainHistogram = 0;
constexpr int kAutomaticWindowHistogram = 1;

// Draws the picture's view off screen, asking with request until it has been
// taken up, until done says that the histogram has been read back.
bool DrawUntilRead(ExecutionDriver& driver, const std::function<bool()>& request, const std::function<bool()>& done,
                   glm::ivec2 size, float fieldOfView)
{
    bool requested = false;
    for (int draw = 0; draw < kMaxDraws; ++draw)
    {
        // A histogram the view asked for itself is served first; the request waits for it.
        if (!requested)
            requested = request();
        driver.GetApp()->OffScreenRender(size, false, fieldOfView);
        if (requested && done())
            return true;
    }
    return false;
}

// The share of the voxels in a bin of the histogram as the menus show it
// (log2(100 h + 1) / log2(101)).
double ShareOfDisplayedBin(float shown)
{
    return (std::pow(101.0, double(shown)) - 1.0) / 100.0;
}

// The surface level that parts the shown values of one channel (shares per bin
// of 0..1) into the background and what stands out of it; -1 when nothing is shown.
float SurfaceLevelOfHistogram(const std::vector<double>& shares)
{
    // Otsu's split of the shown values (bin 0, the values below the window and
    // those the threshold hides, takes no part): the level lies just above the
    // bins of the darker class.
    const size_t bins = shares.size();
    double total = 0.0;
    double moment = 0.0;
    for (size_t b = 1; b < bins; ++b)
    {
        total += shares[b];
        moment += double(b) * shares[b];
    }
    if (bins < 3 || total <= 0.0)
        return -1.0f;
    double below = 0.0;
    double belowMoment = 0.0;
    double best = -1.0;
    size_t split = 0;
    for (size_t b = 1; b + 1 < bins; ++b)
    {
        below += shares[b];
        belowMoment += double(b) * shares[b];
        const double above = total - below;
        if (below <= 0.0 || above <= 0.0)
            continue;
        const double difference = belowMoment / below - (moment - belowMoment) / above;
        const double between = below * above * difference * difference;
        if (between > best)
        {
            best = between;
            split = b;
        }
    }
    if (best < 0.0)
        return -1.0f;
    // Bin b holds the shown values from (b - 0.5) / (bins - 1) to (b + 0.5) / (bins - 1).
    return std::min(1.0f, (float(split) + 0.5f) / float(bins - 1));
}
} // namespace

bool ApplyAutomaticWindow(ExecutionDriver& driver, VoxelProject& project, glm::ivec2 size, float fieldOfView)
{
    OctreeDriver& octree = project.GetOctree();
    // The picture's empty voxels already give it its dark background: they count
    // among the dimmest share the window leaves dark.
    octree.SetAutoWindowCountsEmptyVoxels(true);
    const bool read = DrawUntilRead(
        driver,
        [&] {
            project.AutoWindow();
            return octree.GetHistogramType() == kAutomaticWindowHistogram;
        },
        [&] { return octree.GetHistogramType() != kAutomaticWindowHistogram; }, size, fieldOfView);
    octree.SetAutoWindowCountsEmptyVoxels(false);
    // The picture shows no histogram: the plain one the menus read next is not drawn.
    if (read)
        octree.DropPlainHistogramRequest();
    return read;
}

bool ApplyAutomaticSurfaceLevel(ExecutionDriver& driver, VoxelProject& project, glm::ivec2 size, float fieldOfView)
{
    RenderSchemes* schemes = project.GetRenderSchemes();
    if (schemes == nullptr || schemes->GetRenderCount() == 0)
        return false;
    RenderSchemes::Render::Parameter* level = schemes->GetCurrentRender().FindFloatParameter("Surface Level");
    if (level == nullptr)
        return false;
    OctreeDriver& octree = project.GetOctree();
    octree.SetIsHistogramReady(false);
    const bool read = DrawUntilRead(
        driver,
        [&] {
            octree.SetCreateHistogram(true, kPlainHistogram, false);
            return octree.GetHistogramRequested() && octree.GetHistogramType() == kPlainHistogram;
        },
        [&] { return octree.GetIsHistogramReady(); }, size, fieldOfView);
    if (!read)
        return false;
    // The channel whose structures stand out first sets the level.
    const std::vector<glm::vec4> histogram = octree.GetHistogram();
    const int channels = std::clamp(project.GetChannelCount(), 1, 4);
    float chosen = 2.0f;
    for (int c = 0; c < channels; ++c)
    {
        std::vector<double> shares;
        for (const glm::vec4& bin : histogram)
            shares.push_back(ShareOfDisplayedBin(bin[c]));
        const float channelLevel = SurfaceLevelOfHistogram(shares);
        if (channelLevel >= 0.0f)
            chosen = std::min(chosen, channelLevel);
    }
    if (chosen > 1.0f)
        return false;
    level->value = chosen;
    return true;
}
