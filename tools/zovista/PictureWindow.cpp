#include "PictureWindow.h"

#include "executiondriver/ExecutionDriver.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "projects/voxelproject/VoxelProject.h"
#include "zvapplication/zvApplication.h"

namespace
{
// The histogram pass runs within the draw that follows the request; a request
// that another histogram holds up waits one more. The bound only ends a wait on
// a view that draws nothing.
constexpr int kMaxDraws = 8;
constexpr int kAutomaticWindowHistogram = 1;
} // namespace

bool ApplyAutomaticWindow(ExecutionDriver& driver, VoxelProject& project, glm::ivec2 size, float fieldOfView)
{
    OctreeDriver& octree = project.GetOctree();
    bool requested = false;
    for (int draw = 0; draw < kMaxDraws; ++draw)
    {
        // A histogram the view asked for itself is served first; the request waits for it.
        if (!requested)
        {
            project.AutoWindow();
            requested = octree.GetHistogramType() == kAutomaticWindowHistogram;
        }
        driver.GetApp()->OffScreenRender(size, false, fieldOfView);
        if (requested && octree.GetHistogramType() != kAutomaticWindowHistogram)
        {
            // The picture shows no histogram: the plain one the menus read next is not drawn.
            octree.DropPlainHistogramRequest();
            return true;
        }
    }
    return false;
}
