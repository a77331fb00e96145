#include "toolchain/components/swctool/SWCToolLogic.h"

#include "foundation/swcmanager/SWCManager.h"
#include "toolchain/Tool.h"
#include "toolchain/components/swctool/ISWCToolHost.h"
#include "toolchain/components/swctool/SWCToolMenuHandler.h"
#include "tqframework/logging/Logging.h"

#include <glm/mat4x4.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>

namespace
{
constexpr int kCompletionMs = 5000;
constexpr float kCompletionScale = 0.00016f;
} // namespace

std::string SWCToolLogic::CompletionMessage(uint64_t connections, size_t nodes)
{
    return "Calculation complete. Found " + std::to_string(connections) + " connections between " +
           std::to_string(nodes) + " nodes.";
}

void SWCToolLogic::StartHelperGraph()
{
    if (m_helperGraphStarted)
        return;
    const std::shared_ptr<SWCManager> store = m_host->ShareSkeletons();
    if (!store)
        return;
    if (m_helperThread.joinable())
    {
        if (!m_runEnded.load())
        {
            LogMessage(LogInfo, "The helper graph is still being built; a new build waits for it to end.");
            return;
        }
        // The last run has ended and told its result: its thread only remains to be joined.
        m_helperThread.join();
    }
    // The counting points are in project coordinates, the helper nodes in skeleton space.
    const glm::mat4 toSkeleton = glm::inverse(store->GetTransform());
    pointVec nodes;
    for (const glm::vec3& point : m_host->GetCountingPoints())
    {
        const glm::vec4 p = toSkeleton * glm::vec4(point, 1.0f);
        nodes.push_back({double(p.x), double(p.y), double(p.z)});
    }
    m_runStore = store;
    m_runNodeCount = nodes.size();
    m_connectionsFound = 0;
    m_runEnded = false;
    m_calculatingNodes = true;
    // The run holds the store; the tool waits for the run before it goes.
    try
    {
        m_helperThread = std::thread([this, store, nodes = std::move(nodes)] {
            std::lock_guard<std::mutex> lock(m_mutex);
            store->SetHelperNodes(nodes);
            m_connectionsFound = uint64_t(std::max<int64_t>(store->RecalculateHelperGraph(), 0));
            m_calculatingNodes = false;
            m_runEnded = true;
        });
    }
    catch (const std::system_error& error)
    {
        LogMessage(LogWarning, "The helper graph cannot be built: no thread (%s)", error.what());
        m_calculatingNodes = false;
        m_runEnded = true;
        return;
    }
    store->SetVisualizeHelperGraph(true);
    store->SetVisualizeAllHelperGraphEdges(true);
    m_helperGraphStarted = true;
    // The menu's controls wait for the run; the frame thread switches them back.
    if (SWCToolMenuHandler* menu = GetTool()->GetComponent<SWCToolMenuHandler>())
        menu->SetAssistedControlsEnabled(false);
}

void SWCToolLogic::UpdateHelperGraphRun()
{
    if (!m_runStore)
        return;
    if (m_calculatingNodes.load())
    {
        const int64_t done = m_runStore->GetNumberOfNodesCalculated();
        m_host->ShowProgress(m_runNodeCount ? float(done) / float(m_runNodeCount) : 0.0f);
        return;
    }
    if (!m_runEnded.load())
        return;
    // Every run that ends takes its bar away; one that found connections says so.
    m_host->HideProgress();
    if (SWCToolMenuHandler* menu = GetTool()->GetComponent<SWCToolMenuHandler>())
        menu->SetAssistedControlsEnabled(true);
    const uint64_t found = m_connectionsFound.exchange(0);
    if (found != 0)
    {
        m_host->ShowMessage(CompletionMessage(found, m_runNodeCount), kCompletionMs, kCompletionScale);
        Vibrate();
    }
    m_runStore.reset();
}

void SWCToolLogic::ResetLinking()
{
    m_helperGraphStarted = false;
    SetMode(AddNode);
    if (SWCManager* store = m_host->GetSkeletons())
    {
        store->ClearHelperGraph();
        store->SetVisualizeAllHelperGraphEdges(false);
    }
}

void SWCToolLogic::WaitForBackgroundWork()
{
    if (m_helperThread.joinable())
        m_helperThread.join();
    for (std::future<void>& task : m_pathTasks)
        if (task.valid())
            task.wait();
    m_pathTasks.clear();
}

void SWCToolLogic::UpdatePathPreview(SWCManager& store)
{
    if (m_hoveredNode == m_previousHovered || !std::isfinite(m_radius))
        return;
    store.ClearOnTheFlyTrace();
    m_pathNotFound = false;
    if (m_hoveredNode == -1)
        return;
    m_currentNode = m_hoveredNode;
    if (m_pathNodes.empty() ||
        std::find(m_pathNodes.begin(), m_pathNodes.end(), m_currentNode) != m_pathNodes.end())
        return;
    const std::shared_ptr<SWCManager> shared = m_host->ShareSkeletons();
    if (!shared)
        return;
    m_pathTasks.remove_if([](std::future<void>& task) {
        return !task.valid() || task.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    auto nodes = std::make_shared<std::vector<int64_t>>(m_pathNodes);
    nodes->push_back(m_currentNode);
    // The tool waits for its previews before it goes, so the flag outlives them.
    try
    {
        m_pathTasks.push_back(std::async(std::launch::async, [this, shared, nodes] {
            const bool found = shared->ComputeShortestPath(*nodes, true);
            m_pathNotFound = !(found || shared->GetIsDirectLinkingEnabled());
        }));
    }
    catch (const std::system_error& error)
    {
        LogMessage(LogWarning, "No path preview: no thread (%s)", error.what());
    }
}

void SWCToolLogic::LinkTracingReleased(SWCManager& store)
{
    if (m_hoveredNode == -1 || m_calculatingNodes.load() || !store.HasVertex(m_hoveredNode, false))
    {
        store.TempTracingToSWC(m_nodeType);
        SetMode(Linking);
        return;
    }
    Vibrate();
    m_currentNode = m_hoveredNode;
    if (std::find(m_pathNodes.begin(), m_pathNodes.end(), m_currentNode) == m_pathNodes.end())
    {
        m_pathNodes.push_back(m_currentNode);
        if (m_pathNodes.size() >= 2)
            store.ComputeShortestPath(m_pathNodes, false);
        return;
    }
    // Back on a node of the path: the trace is done, unless only its start was picked.
    if (m_pathNodes.size() > 1)
    {
        store.TempTracingToSWC(m_nodeType);
        SetMode(Linking);
    }
}
