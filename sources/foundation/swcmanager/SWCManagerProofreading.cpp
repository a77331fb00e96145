#include "foundation/swcmanager/SWCManager.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/JsonText.h"

#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <cstring>
#include <exception>

namespace
{
constexpr const char* kVisitedNodes = "visitedNodes";
} // namespace

std::string SWCManager::ProofreadingFileName(const std::string& projectName)
{
    // Project names come from files and peers: anything that could leave the
    // folder or is no file-name character on some system becomes '_'.
    std::string name = projectName;
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr)
            c = '_';
    return name + "_proofread.json";
}

const std::vector<int64_t>& SWCManager::NeighboursOf(int64_t id) const
{
    static const std::vector<int64_t> kNone;
    const auto it = m_adjacency.find(id);
    return it == m_adjacency.end() ? kNone : it->second;
}

SWCP::Vertex* SWCManager::FindVertex(int64_t id)
{
    const auto index = m_vertexIndex.find(id);
    return index == m_vertexIndex.end() ? nullptr : &m_graph.vertices[size_t(index->second)];
}

bool SWCManager::IsVertexVisited(int64_t id)
{
    const SWCP::Vertex* vertex = FindVertex(id);
    return vertex && vertex->visited;
}

void SWCManager::SetVertexVisited(int64_t id, bool visited)
{
    if (SWCP::Vertex* vertex = FindVertex(id))
        vertex->visited = visited;
}

void SWCManager::BuildContractedGraph()
{
    // Every build starts afresh, so that no node of a deleted vertex stays behind;
    // visits of nodes that are gone can no longer be undone.
    m_contractedNodes.clear();
    m_graph.rootIDs.clear();
    for (const auto& [component, members] : m_componentMembers)
    {
        const auto end = std::find_if(members.begin(), members.end(),
                                      [this](int64_t id) { return NeighboursOf(id).size() == 1; });
        if (end == members.end())
            continue;
        m_graph.rootIDs.push_back(*end);
        std::map<int64_t, bool> reached;
        Contract(*end, *end, reached);
        for (auto& [id, node] : m_contractedNodes)
            if (node.parentNode == *end)
                node.isReady = true;
    }
    m_visitHistory.erase(std::remove_if(m_visitHistory.begin(), m_visitHistory.end(),
                                        [this](int64_t id) { return m_contractedNodes.count(id) == 0; }),
                         m_visitHistory.end());
}

void SWCManager::Contract(int64_t start, int64_t parent, std::map<int64_t, bool>& reached)
{
    // Depth first with a stack of its own (long unbranched chains would exhaust the
    // call stack); each frame holds its vertex, the vertex it was reached from, the
    // node its segment hangs from and the next neighbour to look at.
    struct Frame
    {
        int64_t id;
        int64_t parent;
        int64_t node;
        size_t next;
    };
    auto enter = [this](int64_t id, int64_t parent, int64_t node) -> int64_t {
        if (node == -1)
        {
            m_branchStack.push_back(id);
            ++m_visitedCount;
            m_contractedNodes[id] = {parent, -1, true, false};
            return id;
        }
        const size_t count = NeighboursOf(id).size();
        if (count == 1 || count >= 3)
        {
            const auto parentNode = m_contractedNodes.find(node);
            const bool ready = parentNode != m_contractedNodes.end() && parentNode->second.isVisited;
            m_contractedNodes[id] = {parent, node, false, ready};
            return id;
        }
        return node;
    };

    std::vector<Frame> stack{{start, parent, enter(start, parent, -1), 0}};
    while (!stack.empty())
    {
        Frame& frame = stack.back();
        const std::vector<int64_t>& neighbours = NeighboursOf(frame.id);
        if (frame.next >= neighbours.size())
        {
            stack.pop_back();
            continue;
        }
        const int64_t n = neighbours[frame.next++];
        if (n == frame.parent || reached[n])
            continue;
        reached[n] = true;
        const int64_t from = frame.id;
        const int64_t node = frame.node;
        stack.push_back({n, from, enter(n, from, node), 0});
    }
}

void SWCManager::SetVisited(int64_t nodeId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_contractedNodes.find(nodeId);
    if (found == m_contractedNodes.end())
        return;
    ContractedNode& node = found->second;
    if (!node.isVisited)
        ++m_visitedCount;
    node.isVisited = true;
    node.isReady = false;

    // Mark the segment from the node up to its parent node. Each step after the
    // first enters an unvisited vertex or the parent node, and the walk ends where
    // no neighbour qualifies (as on a second visit of the same node).
    int64_t end = node.parentNode;
    int64_t cur = nodeId;
    while (cur != end && end != -1)
    {
        SetVertexVisited(cur, true);
        if (cur == nodeId)
        {
            cur = node.parentVertex;
            continue;
        }
        const std::vector<int64_t>& neighbours = NeighboursOf(cur);
        const auto next = std::find_if(neighbours.begin(), neighbours.end(),
                                       [&](int64_t n) { return n == end || !IsVertexVisited(n); });
        if (next == neighbours.end())
            break;
        cur = *next;
    }
    SetVertexVisited(cur, true);

    for (auto& [id, child] : m_contractedNodes)
        if (child.parentNode == nodeId && !child.isVisited)
            child.isReady = true;
    if (NeighboursOf(nodeId).size() >= 3)
        m_branchStack.push_back(nodeId);
    m_visitHistory.push_back(nodeId);
}

bool SWCManager::UndoLastVisit(const std::string& projectName)
{
    std::vector<int64_t> visited;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_visitHistory.empty())
            return false;
        const int64_t nodeId = m_visitHistory.back();
        const auto found = m_contractedNodes.find(nodeId);
        if (found == m_contractedNodes.end() ||
            std::find(m_graph.rootIDs.begin(), m_graph.rootIDs.end(), nodeId) != m_graph.rootIDs.end())
            return false;
        m_visitHistory.pop_back();
        m_branchStack.push_back(nodeId);
        ContractedNode& node = found->second;
        node.isReady = true;
        node.isVisited = false;
        visited = VisitedNodeIds();

        // Clear the segment back to the parent node, whose vertex keeps its mark.
        const int64_t end = node.parentNode;
        int64_t cur = nodeId;
        while (cur != end)
        {
            SetVertexVisited(cur, false);
            if (cur == nodeId)
            {
                cur = node.parentVertex;
                continue;
            }
            const std::vector<int64_t>& neighbours = NeighboursOf(cur);
            const auto next = std::find_if(neighbours.begin(), neighbours.end(),
                                           [&](int64_t n) { return n == end || IsVertexVisited(n); });
            if (next == neighbours.end())
                break;
            cur = *next;
        }

        for (auto& [id, child] : m_contractedNodes)
            if (child.isReady && child.parentNode == nodeId)
                child.isReady = false;
    }
    // The file is written outside the lock, so that drawing is not held up by disk.
    WriteProofreadingFile(projectName, visited);
    return true;
}

bool SWCManager::IsLeaf(int64_t id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return NeighboursOf(id).size() == 1;
}

bool SWCManager::IsReady(int64_t nodeId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_contractedNodes.find(nodeId);
    return found != m_contractedNodes.end() && found->second.isReady;
}

int32_t SWCManager::GetContractedNodeCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int32_t>(m_contractedNodes.size());
}

std::vector<int64_t> SWCManager::VisitedNodeIds() const
{
    std::vector<int64_t> ids;
    for (const auto& [id, node] : m_contractedNodes)
        if (node.isVisited)
            ids.push_back(id);
    return ids;
}

void SWCManager::WriteJSON(const std::string& projectName)
{
    std::vector<int64_t> visited;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        visited = VisitedNodeIds();
    }
    WriteProofreadingFile(projectName, visited);
}

void SWCManager::WriteProofreadingFile(const std::string& projectName, const std::vector<int64_t>& visited) const
{
    Json::Value root(Json::objectValue);
    Json::Value& nodes = root[kVisitedNodes]; // stays null when nothing is visited
    for (const int64_t id : visited)
    {
        Json::Value entry(Json::objectValue);
        entry["id"] = Json::Int64(id);
        nodes.append(entry);
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const std::string text = Json::StyledWriter().write(root);
#pragma GCC diagnostic pop

    const std::string name = ProofreadingFileName(projectName);
    try
    {
        TQ::FileHandle file = TQ::FileSystem::OpenFile(name, TQ::IFile::FILE_WRITE, TQ::Location::LocalAppData);
        if (file.Valid() && file.WriteString(text))
            return;
    }
    catch (const std::exception& error)
    {
        LogMessage(LogWarning, "The proofreading record %s: %s", name.c_str(), error.what());
    }
    LogMessage(LogWarning, "The proofreading record %s could not be written.", name.c_str());
    ZVLOG_LOCATION();
}

bool SWCManager::ReadJSON(const std::string& projectName)
{
    const std::string name = ProofreadingFileName(projectName);
    // Everything is checked before the first visit, so a damaged or foreign file
    // changes nothing.
    std::vector<int64_t> ids;
    size_t skipped = 0;
    bool listed = false;
    try
    {
        const TQ::FileHandle file =
            TQ::FileSystem::OpenFile(name, TQ::IFile::FILE_READ, TQ::Location::LocalAppData);
        if (!file.Valid())
            return false;
        Json::Value root;
        Json::CharReaderBuilder builder;
        std::string errors;
        if (!TQ::ParseJson(builder, file.ReadAll(), root, errors))
        {
            LogMessage(LogError, "The proofreading record %s is not JSON: %s", name.c_str(), errors.c_str());
            return false;
        }
        if (!root.isObject())
        {
            LogMessage(LogError, "The proofreading record %s is not a JSON object.", name.c_str());
            return false;
        }
        const Json::Value& nodes = root[kVisitedNodes];
        if (!nodes.isNull() && !nodes.isArray())
        {
            LogMessage(LogError, "The member \"%s\" of %s is not a list.", kVisitedNodes, name.c_str());
            return false;
        }
        listed = !nodes.empty();
        for (const Json::Value& entry : nodes)
        {
            if (entry.isObject() && entry["id"].isInt64())
                ids.push_back(entry["id"].asInt64());
            else
                ++skipped;
        }
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "The proofreading record %s could not be read: %s", name.c_str(), error.what());
        return false;
    }

    if (skipped > 0)
        LogMessage(LogWarning, "%zu entries of the proofreading record %s name no node id and are skipped.", skipped,
                   name.c_str());
    if (listed)
        LogMessage(LogInfo, "loading: visitedNodes");
    for (const int64_t id : ids)
        SetVisited(id);
    return true;
}
