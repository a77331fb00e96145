#include "foundation/swcmanager/SWCManager.h"

#include "foundation/swcmanager/HocReader.h"
#include "foundation/swcmanager/HocWriter.h"
#include "foundation/swcmanager/SWCRecords.h"
#include "foundation/swcmanager/SkeletonUnits.h"
#include "projectfileio/metadata/ImportTarget.h"
#include "tqframework/logging/Logging.h"

#include <boost/filesystem/path.hpp>

#include <utility>

bool SWCManager::IngestHOCs(const std::vector<std::string>& files, const std::string& /*projectName*/,
                            const ProjectIO::CoordinateFrame& frame)
{
    if (!ProjectIO::CanImportInto(m_db, "Skeletons"))
        return false;

    // Read into a graph of our own: a file that fails leaves the skeleton as it was.
    SWCP::Graph read;
    HocReader reader(read);
    if (!reader.Read(std::vector<boost::filesystem::path>(files.begin(), files.end())))
        return false;
    const std::map<int64_t, int32_t> sections = reader.GetSectionMapping();

    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_graph.vertices = read.vertices;
        m_graph.edges = read.edges;
        m_sectionMapping = sections;
        RebuildIndices();
    }
    LabelComponents();

    // The database keeps voxels from the volume's centre. Section numbers of an
    // earlier import go with its skeleton: left behind, one under a later key
    // would override the new number at the next load.
    DeleteStoredSkeleton();
    m_db.DeleteAll(SWCRecords::kSectionMappingPrefix);
    bool stored = true;
    for (const SWCP::Vertex& vertex : read.vertices)
        stored = SWCRecords::WriteVertex(m_db, SkeletonUnits::FromUserFrame(frame, vertex)) && stored;
    for (const SWCP::Edge& edge : read.edges)
        stored = SWCRecords::WriteEdge(m_db, edge) && stored;
    for (const auto& [id, section] : sections)
        stored = SWCRecords::WriteSectionMapping(m_db, id, section) && stored;
    if (!stored)
    {
        LogMessage(LogError, "The imported skeleton could not be stored completely.");
        ZVLOG_LOCATION();
    }
    return stored;
}

bool SWCManager::DumpHOC(const boost::filesystem::path& path, const ProjectIO::CoordinateFrame& frame,
                         const std::string& projectName)
{
    // Each point carries the number under which the SWC export lists it: its
    // place in a depth-first listing of its component, counted from 1.
    std::map<int64_t, int64_t> swcIds;
    SWCP::Graph converted;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const ComponentListing& listing : ListComponents())
            for (size_t i = 0; i < listing.vertices.size(); ++i)
                swcIds[listing.vertices[i].id] = int64_t(i + 1);
        converted = m_graph;
    }

    for (SWCP::Vertex& vertex : converted.vertices)
        vertex = SkeletonUnits::ToUserFrame(frame, vertex);

    HocWriter writer(std::move(converted));
    return writer.Write(path, projectName, swcIds);
}
