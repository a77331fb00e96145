#pragma once

#include "configsettings/ConfigManager.h"
#include "foundation/swcmanager/HelperGraph.h"
#include "foundation/swcmanager/SWCManager.h"
#include "foundation/swcmanager/SWCRecords.h"
#include "support/MetadataDatabase.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// Read access to the store's model for the tests.
struct SWCManagerTestAccess
{
    static const SWCP::Graph& Graph(const SWCManager& store) { return store.m_graph; }
    static const std::map<int64_t, std::vector<int64_t>>& Adjacency(const SWCManager& store)
    {
        return store.m_adjacency;
    }
    static const std::map<int64_t, int32_t>& VertexIndex(const SWCManager& store) { return store.m_vertexIndex; }
    static const std::vector<std::pair<int64_t, int64_t>>& EdgePairs(const SWCManager& store)
    {
        return store.m_edgeIndexPairs;
    }
    static const std::map<int64_t, int64_t>& ComponentOf(const SWCManager& store) { return store.m_componentOf; }
    static const std::map<int64_t, std::vector<int64_t>>& Members(const SWCManager& store)
    {
        return store.m_componentMembers;
    }
    static int64_t ComponentCount(const SWCManager& store) { return store.m_componentCount; }
    static const std::map<int64_t, int32_t>& SectionMapping(const SWCManager& store)
    {
        return store.m_sectionMapping;
    }
    static void SetLoopControl(SWCManager& store, bool on) { store.m_loopControl = on; }
    static bool HasVoltageData(const SWCManager& store) { return store.m_hasVoltageData; }
    static const std::vector<std::map<int32_t, float>>& VoltageSeries(const SWCManager& store)
    {
        return store.m_voltageSeries;
    }
    static float VoltageMin(const SWCManager& store) { return store.m_voltageMin; }
    static float VoltageMax(const SWCManager& store) { return store.m_voltageMax; }
    static std::vector<TracePoint>& TempTrace(SWCManager& store) { return store.m_tempTrace; }
    static std::vector<int64_t>& TempTraceSteps(SWCManager& store) { return store.m_tempTraceSteps; }
    static const std::vector<TracePoint>& OnTheFlyTrace(const SWCManager& store) { return store.m_onTheFlyTrace; }
    static const std::vector<std::pair<int32_t, int32_t>>& HelperEdges(const SWCManager& store)
    {
        return store.m_helperEdges;
    }
    static size_t HelperGraphEdgeCount(const SWCManager& store) { return boost::num_edges(store.m_helperGraph->graph); }
    static std::mutex& Mutex(SWCManager& store) { return store.m_mutex; }
    static bool ComponentColoring(const SWCManager& store) { return store.m_componentColoring; }
    static const std::map<int64_t, SWCManager::ContractedNode>& ContractedNodes(const SWCManager& store)
    {
        return store.m_contractedNodes;
    }
    static const std::vector<int64_t>& BranchStack(const SWCManager& store) { return store.m_branchStack; }
    static const std::vector<int64_t>& VisitHistory(const SWCManager& store) { return store.m_visitHistory; }
};

namespace ZvTest
{
// A metadata database ("default" current) and a store; demo mode and loop control
// off, and the application-data folder (where imports drop proofreading records)
// inside the test's own folder.
struct SkeletonStoreFixture
{
    SkeletonStoreFixture()
    {
        ConfigManager::SetBoolVariable("demoMode", false);
        OpenMetadataDatabase(db, dir / "db");
    }
    ~SkeletonStoreFixture() { ConfigManager::SetBoolVariable("demoMode", false); }

    void Load() { store.InjectDB(db); }

    void PutVertex(int64_t id, double x, double y, double z, float radius, int32_t type = 0)
    {
        SWCRecords::WriteVertex(db, SWCP::Vertex(id, type, x, y, z, radius));
    }
    void PutEdge(int64_t parent, int64_t child) { SWCRecords::WriteEdge(db, SWCP::Edge(parent, child)); }

    std::vector<int64_t> Ids() const
    {
        std::vector<int64_t> ids;
        for (const SWCP::Vertex& vertex : SWCManagerTestAccess::Graph(store).vertices)
            ids.push_back(vertex.id);
        return ids;
    }
    int64_t ComponentOf(int64_t id) const
    {
        const auto& map = SWCManagerTestAccess::ComponentOf(store);
        const auto it = map.find(id);
        return it == map.end() ? 0 : it->second;
    }
    std::vector<int64_t> Members(int64_t component) const
    {
        const auto& map = SWCManagerTestAccess::Members(store);
        const auto it = map.find(component);
        return it == map.end() ? std::vector<int64_t>() : it->second;
    }
    // Every key of the database under the prefix, in key order.
    std::vector<std::string> Keys(const std::string& prefix) const
    {
        std::vector<std::string> keys;
        db.ForEachWithPrefix(prefix, [&keys](const std::string& key, const char*, size_t) { keys.push_back(key); });
        return keys;
    }
    std::map<std::string, std::string> Snapshot() const { return ZvTest::Snapshot(db); }

    TempDir dir;
    ScopedEnvironmentVariable dataHome{"XDG_DATA_HOME", (dir / "data").string()};
    ProjectIO::DBAccessor db;
    SWCManager store;
};
} // namespace ZvTest
