#include "foundation/voxels/HDF5Reader.h"

#include "foundation/swcmanager/swcgraph/SWCP.h"
#include "foundation/voxels/HDF5Groups.h"
#include "tqframework/logging/Logging.h"

#include <hdf5.h>

#include <type_traits>

namespace
{
// A table may declare any extent without storing it, so its extent alone must not
// size memory: no more rows than this are read of one kind of table in one call.
constexpr uint64_t kMaxSceneRows = uint64_t{1} << 24;
// Numbering of the object groups stops here, far beyond any real scene.
constexpr int kMaxSceneGroups = 1 << 16;

// A group handle closed when it goes out of scope.
class SceneGroup
{
public:
    explicit SceneGroup(hid_t handle) : m_handle(handle) {}
    ~SceneGroup() { HDF5Groups::Close(m_handle); }
    SceneGroup(const SceneGroup&) = delete;
    SceneGroup& operator=(const SceneGroup&) = delete;

    hid_t Get() const { return m_handle; }
    bool Valid() const { return m_handle >= 0; }

private:
    hid_t m_handle;
};

// "Scene/Content" of a file: the content group, or -1 when there is none. A scene
// or content that is there but is no group is damage.
class SceneContent
{
public:
    explicit SceneContent(hid_t file)
        : m_scene(HDF5Groups::Open(file, "Scene")), m_content(HDF5Groups::Open(m_scene.Get(), "Content"))
    {
        m_damaged = (!m_scene.Valid() && HDF5Groups::Exists(file, "Scene")) ||
                    (!m_content.Valid() && HDF5Groups::Exists(m_scene.Get(), "Content"));
    }

    hid_t Get() const { return m_content.Get(); }
    bool Valid() const { return m_content.Valid(); }
    bool Damaged() const { return m_damaged; }

private:
    SceneGroup m_scene;
    SceneGroup m_content;
    bool m_damaged = false;
};

// The group `name` of the parent; -1 when it is missing, and also, with a warning,
// when something else stands under its name.
hid_t OpenObjectGroup(hid_t parent, const std::string& name, const std::string& where)
{
    const hid_t group = HDF5Groups::Open(parent, name);
    if (group < 0 && HDF5Groups::Exists(parent, name))
        LogMessage(LogWarning, "The Imaris scene object %s is skipped: it is not a group.", where.c_str());
    return group;
}
} // namespace

void HDF5Reader::TellDamagedScene()
{
    if (!m_sceneDamageTold.exchange(true))
        LogMessage(LogWarning, "The \"Scene\" of the Imaris file is damaged: its spots and filaments are not read.");
}

template <typename T>
bool HDF5Reader::ReadSceneTable(Handle group, const std::string& where, const char* name, size_t columns,
                                uint64_t& rowBudget, std::vector<T>& values)
{
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, int64_t>, "Scene tables hold float or int64");
    constexpr bool integers = std::is_same_v<T, int64_t>;
    values.clear();
    if (!HDF5Groups::Exists(group, name))
        return false;

    const Handle dataSet = Acquire(group, name, true, m_dataSetLock, m_dataSetTable);
    const hid_t space = dataSet >= 0 ? H5Dget_space(dataSet) : -1;
    const hid_t type = dataSet >= 0 ? H5Dget_type(dataSet) : -1;
    hsize_t dims[2] = {0, 0};
    const bool table = space >= 0 && H5Sget_simple_extent_ndims(space) == 2 &&
                       H5Sget_simple_extent_dims(space, dims, nullptr) == 2 && dims[1] == columns;
    const H5T_class_t stored = type >= 0 ? H5Tget_class(type) : H5T_NO_CLASS;

    std::string problem;
    if (dataSet < 0)
        problem = "it is not a data set";
    else if (!table)
        problem = "it is not a table of " + std::to_string(columns) + " columns";
    else if (stored != (integers ? H5T_INTEGER : H5T_FLOAT))
        problem = integers ? "its values are not integers" : "its values are not floating-point numbers";
    else if (dims[0] > rowBudget)
        problem = "its " + std::to_string(dims[0]) + " rows are more than the " + std::to_string(rowBudget) +
                  " still to be read";
    else
    {
        values.resize(static_cast<size_t>(dims[0]) * columns);
        const hid_t memoryType = integers ? H5T_NATIVE_INT64 : H5T_NATIVE_FLOAT;
        if (!values.empty() && H5Dread(dataSet, memoryType, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()) < 0)
            problem = "it could not be read";
        else
            rowBudget -= dims[0];
    }
    if (type >= 0)
        H5Tclose(type);
    if (space >= 0)
        H5Sclose(space);
    Release(dataSet, true, m_dataSetLock, m_dataSetTable);

    if (problem.empty())
        return true;
    values.clear();
    LogMessage(LogWarning, "The Imaris scene table %s/%s is skipped: %s.", where.c_str(), name, problem.c_str());
    return false;
}

std::vector<std::vector<glm::vec3>> HDF5Reader::GetCounts()
{
    HDF5Groups::SilenceErrors();
    const SceneContent content(mFileId);
    if (content.Damaged())
        TellDamagedScene();

    std::vector<std::vector<glm::vec3>> lists;
    uint64_t budget = kMaxSceneRows;
    std::vector<float> rows;
    for (int k = 0; content.Valid() && k < kMaxSceneGroups; ++k)
    {
        const std::string name = "Points" + std::to_string(k);
        if (!HDF5Groups::Exists(content.Get(), name))
            break;
        const std::string where = "Scene/Content/" + name;
        const SceneGroup points(OpenObjectGroup(content.Get(), name, where));
        // x, y, z and the radius, which counting points do not keep.
        if (!ReadSceneTable(points.Get(), where, "CoordsXYZR", 4, budget, rows))
            continue;
        std::vector<glm::vec3>& list = lists.emplace_back();
        list.reserve(rows.size() / 4);
        for (size_t i = 0; i < rows.size(); i += 4)
            list.push_back(glm::vec3(rows[i], rows[i + 1], rows[i + 2]) + m_originOffset);
    }
    return lists;
}

SWCP::Graph HDF5Reader::GetSWCGraph()
{
    HDF5Groups::SilenceErrors();
    const SceneContent content(mFileId);
    if (content.Damaged())
        TellDamagedScene();

    SWCP::Graph graph;
    uint64_t vertexBudget = kMaxSceneRows;
    uint64_t segmentBudget = kMaxSceneRows;
    std::vector<float> vertexRows;
    std::vector<int64_t> segmentRows;
    for (int k = 0; content.Valid() && k < kMaxSceneGroups; ++k)
    {
        const std::string name = "Filaments" + std::to_string(k);
        if (!HDF5Groups::Exists(content.Get(), name))
            break;
        const std::string where = "Scene/Content/" + name + "/Graphs";
        const SceneGroup filament(OpenObjectGroup(content.Get(), name, "Scene/Content/" + name));
        const SceneGroup graphs(OpenObjectGroup(filament.Get(), "Graphs", where));
        if (!graphs.Valid())
            continue;

        // Each group numbers its vertices from 0; they follow on from the groups before.
        const int64_t first = static_cast<int64_t>(graph.vertices.size());
        int64_t vertexCount = 0;
        // x, y, z, the radius and a value that skeletons do not keep.
        if (ReadSceneTable(graphs.Get(), where, "Vertices", 5, vertexBudget, vertexRows))
        {
            vertexCount = static_cast<int64_t>(vertexRows.size() / 5);
            graph.vertices.reserve(graph.vertices.size() + vertexRows.size() / 5);
            for (int64_t i = 0; i < vertexCount; ++i)
            {
                const float* row = &vertexRows[static_cast<size_t>(i) * 5];
                const glm::vec3 position = glm::vec3(row[0], row[1], row[2]) + m_originOffset;
                graph.vertices.emplace_back(first + i, 0, position.x, position.y, position.z, row[3]);
            }
        }
        // Parent row and child row in "Vertices".
        if (ReadSceneTable(graphs.Get(), where, "Segments", 2, segmentBudget, segmentRows))
        {
            size_t stray = 0;
            for (size_t i = 0; i < segmentRows.size(); i += 2)
            {
                const int64_t parent = segmentRows[i];
                const int64_t child = segmentRows[i + 1];
                if (parent < 0 || parent >= vertexCount || child < 0 || child >= vertexCount)
                {
                    ++stray;
                    continue;
                }
                graph.edges.emplace_back(first + parent, first + child);
            }
            if (stray > 0)
                LogMessage(LogWarning, "%zu segments of %s are skipped: their ends are not rows of its \"Vertices\".",
                           stray, where.c_str());
        }
    }
    return graph;
}
