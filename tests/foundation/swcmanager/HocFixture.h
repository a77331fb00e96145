#pragma once

#include "configsettings/ConfigManager.h"
#include "foundation/swcmanager/swcgraph/SWCP.h"
#include "support/FileText.h"
#include "support/TempDir.h"

#include <boost/filesystem/path.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZvTest
{
// A folder for hoc files, with the type names set for the test and put back after it.
struct HocFixture
{
    explicit HocFixture(const std::string& types = "0:undefined;1:soma;2:axon;3:dendrite;4:apical")
        : previousTypes(ConfigManager::GetStringVariable("swcTypes"))
    {
        ConfigManager::SetStringVariable("swcTypes", types);
    }
    ~HocFixture() { ConfigManager::SetStringVariable("swcTypes", previousTypes); }

    boost::filesystem::path Write(const std::string& name, const std::string& text) const
    {
        const boost::filesystem::path path = dir / name;
        WriteFile(path, text);
        return path;
    }

    static std::string Read(const boost::filesystem::path& path) { return ReadFile(path); }

    std::string previousTypes;
    TempDir dir;
};

// (parent, child) pairs of a graph's edges.
inline std::vector<std::pair<int64_t, int64_t>> EdgePairs(const SWCP::Graph& graph)
{
    std::vector<std::pair<int64_t, int64_t>> pairs;
    for (const SWCP::Edge& edge : graph.edges)
        pairs.emplace_back(edge.idParent, edge.idChild);
    return pairs;
}
} // namespace ZvTest
