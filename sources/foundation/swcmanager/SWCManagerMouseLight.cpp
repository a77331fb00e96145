#include "foundation/swcmanager/SWCManager.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileHandle.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/JsonText.h"

#include <json/json.h>

#include <string>

namespace
{
// MouseLight positions are given in the atlas frame; these amounts bring them
// near the skeleton space's origin.
constexpr float kShiftX = 5900.0f;
constexpr float kShiftY = 4000.0f;
constexpr float kShiftZ = 6800.0f;
constexpr float kAxonRadius = 10.0f;
constexpr float kDendriteRadius = 14.0f;
constexpr float kSomaRadius = 22.0f;

void Skipped(const std::string& path, const char* what)
{
    LogMessage(LogWarning, "A %s in %s is not in the neuron format and was skipped.", what, path.c_str());
    ZVLOG_LOCATION();
}

bool HasPosition(const Json::Value& value)
{
    return value.isObject() && value["x"].isNumeric() && value["y"].isNumeric() && value["z"].isNumeric();
}

bool IsSample(const Json::Value& sample)
{
    return HasPosition(sample) && sample["sampleNumber"].isInt() && sample["structureIdentifier"].isInt() &&
           sample["parentNumber"].isInt();
}

SWCP::Vertex MakeVertex(int64_t id, int32_t type, const Json::Value& position, float radius)
{
    return SWCP::Vertex(id, type, position["x"].asFloat() - kShiftX, position["y"].asFloat() - kShiftY,
                        position["z"].asFloat() - kShiftZ, radius);
}

// Fills the graph from the document's neurons. Every array raises the id offset
// by the running count of vertices of the whole file, a soma by one.
void ReadNeurons(const Json::Value& neurons, const std::string& path, SWCP::Graph& graph)
{
    int64_t total = 0;
    int64_t offset = 0;
    for (const Json::Value& neuron : neurons)
    {
        if (!neuron.isObject())
        {
            Skipped(path, "neuron");
            continue;
        }
        // Member names come sorted, so axon, dendrite and soma are taken in that order.
        for (const std::string& key : neuron.getMemberNames())
        {
            const Json::Value& member = neuron[key];
            if (key == "axon" || key == "dendrite")
            {
                if (!member.isArray())
                {
                    Skipped(path, key.c_str());
                    continue;
                }
                const float radius = key == "axon" ? kAxonRadius : kDendriteRadius;
                for (const Json::Value& sample : member)
                {
                    if (!IsSample(sample))
                    {
                        Skipped(path, "sample");
                        continue;
                    }
                    const int64_t id = sample["sampleNumber"].asInt() + offset;
                    const int64_t parent = sample["parentNumber"].asInt();
                    if (parent != -1)
                        graph.edges.emplace_back(parent + offset, id);
                    graph.vertices.push_back(MakeVertex(id, sample["structureIdentifier"].asInt(), sample, radius));
                    ++total;
                }
                offset += total;
            }
            else if (key == "soma")
            {
                if (!HasPosition(member))
                {
                    Skipped(path, "soma");
                    continue;
                }
                graph.vertices.push_back(MakeVertex(offset, 1, member, kSomaRadius));
                ++total;
                ++offset;
            }
        }
    }
}
} // namespace

bool SWCManager::ImportDragAndDroppedMouseLightJSON(const std::string& path)
{
    TQ::FileHandle file = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
    if (!file.Valid())
    {
        LogMessage(LogError, "The neuron file %s could not be opened.", path.c_str());
        ZVLOG_LOCATION();
        return false;
    }

    // The document is read into a graph of its own: one that does not parse
    // leaves the skeleton on show as it was.
    SWCP::Graph read;
    try
    {
        Json::Value root;
        Json::CharReaderBuilder builder;
        std::string errors;
        if (!TQ::ParseJson(builder, file.ReadAll(), root, errors) || !root.isObject())
        {
            LogMessage(LogError, "The neuron file %s is not a JSON object: %s", path.c_str(), errors.c_str());
            ZVLOG_LOCATION();
            return false;
        }
        const Json::Value& neurons = root["neurons"];
        if (!neurons.isNull() && !neurons.isArray())
        {
            LogMessage(LogError, "The member \"neurons\" of %s is not a list.", path.c_str());
            ZVLOG_LOCATION();
            return false;
        }
        ReadNeurons(neurons, path, read);
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "The neuron file %s could not be read: %s", path.c_str(), error.what());
        ZVLOG_LOCATION();
        return false;
    }

    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_graph.vertices = std::move(read.vertices);
        m_graph.edges = std::move(read.edges);
        RebuildIndices();
    }
    LabelComponents();
    return true;
}
