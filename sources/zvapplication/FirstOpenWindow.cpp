#include "zvapplication/FirstOpenWindow.h"

#include "foundation/voxels/octree/OctreeDriver.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "inworld/HUD.h"
#include "projects/voxelproject/VoxelProject.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <vector>

namespace
{
constexpr int kMessageMs = 5000;
constexpr int kPlainHistogram = 0;

// The window the scheme starts with lets the whole type through.
bool WindowSpansTheType(VoxelProject& project)
{
    RenderSchemes* schemes = project.GetRenderSchemes();
    if (schemes == nullptr || schemes->GetRenderCount() == 0)
        return false;
    const auto* window = schemes->GetCurrentRender().FindVec2Parameter("Window");
    if (window == nullptr)
        return false;
    const glm::vec2 value = window->GetValue();
    return value.x <= 1e-3f && value.y >= 0.95f;
}

// The highest bin that holds any voxel, in any channel; -1 for an empty histogram.
int HighestFilledBin(const std::vector<glm::vec4>& histogram)
{
    for (int bin = int(histogram.size()) - 1; bin >= 0; --bin)
    {
        const glm::vec4& counts = histogram[size_t(bin)];
        if (counts.x > 0.0f || counts.y > 0.0f || counts.z > 0.0f || counts.w > 0.0f)
            return bin;
    }
    return -1;
}
} // namespace

void FirstOpenWindow::Update(VoxelProject* project, HUD* hud)
{
    // A project opened after another may stand where the closed one stood in memory:
    // its serial tells it from that one.
    const uint64_t serial = project != nullptr ? project->GetSerial() : 0;
    if (project != m_project || serial != m_serial)
    {
        m_project = project;
        m_serial = serial;
        m_step = project != nullptr ? Step::AskForHistogram : Step::Done;
    }
    if (m_step == Step::Done || project == nullptr)
        return;
    OctreeDriver& octree = project->GetOctree();
    // The data is judged once its coarsest block is on the card.
    if (!project->IsOpen() || octree.GetNodeCount() == 0 || !octree.IsNodeLoaded(0))
        return;
    if (m_step == Step::AskForHistogram)
    {
        if (!WindowSpansTheType(*project))
        {
            m_step = Step::Done;
            return;
        }
        // Another histogram in flight is waited for; then this one is asked for.
        if (octree.GetHistogramRequested())
            return;
        octree.SetIsHistogramReady(false);
        octree.SetCreateHistogram(true, kPlainHistogram);
        m_step = Step::WaitForHistogram;
        return;
    }
    if (!octree.GetIsHistogramReady())
        return;
    m_step = Step::Done;
    const std::vector<glm::vec4> histogram = octree.GetHistogram();
    const int top = HighestFilledBin(histogram);
    if (top < 0 || float(top + 1) >= kFilledShare * float(histogram.size()))
        return;
    project->AutoWindow();
    if (hud != nullptr)
        hud->ShowMessage("Automatic window: the data fills less than a tenth of its range", kMessageMs);
}
