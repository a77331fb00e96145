#include "configsettings/ConfigManager.h"
#include "foundation/countingpointmanager/CountingPointManager.h"
#include "foundation/roimanager/ROIManager.h"
#include "foundation/voxels/autoannotation/autocounting/counter/AutoCounterDisField.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "projects/voxelproject/VoxelProject.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"

#include <algorithm>

// Starting and dropping the automatic count of objects in the region of interest.

void VoxelProject::TiledConvolution(bool asynchronous)
{
    if (m_autoCounter)
    {
        LogMessage(LogInfo, "========== Auto counter running. ==========");
        return;
    }
    const std::shared_ptr<ROIManager> regions = GetROIManager();
    const std::shared_ptr<CountingPointManager> store = GetCountingPointManager();
    if (!m_opened || !regions || !store)
    {
        LogMessage(LogError, "Automatic counting needs an opened project.");
        return;
    }
    constexpr float kLowest = 1.0f / 255.0f;
    float threshold = kLowest;
    if (m_renderSchemes && m_renderSchemes->GetRenderCount() > 0)
        threshold = m_renderSchemes->GetCurrentRender()
                        .GetNativeThreshold(ConfigManager::GetIntVariable("autoCountChn"), GetChannelCount() > 1)
                        .x;
    threshold = std::clamp(threshold, kLowest, 1.0f);
    if (!m_autoCountTasks)
        m_autoCountTasks = std::make_unique<PacedTaskManager>();
    m_autoCounter = std::make_shared<AutoCounterDisField>(MakeAutoCountVolume(m_project, m_octree, *regions, store),
                                                          m_autoCountTasks.get(), threshold, asynchronous);
    m_autoCounter->Run();
}

void VoxelProject::ResetAutoCounter()
{
    m_autoCounter.reset();
}

bool VoxelProject::AreClimbersDone() const
{
    if (!m_autoCounter)
        return true;
    const std::shared_ptr<CountingPointManager> store = GetCountingPointManager();
    return store && store->GetDrawTempPoints();
}
