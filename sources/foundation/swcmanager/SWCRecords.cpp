#include "foundation/swcmanager/SWCRecords.h"

#include "tqframework/tqfilesystem/TQSerialisation.h"

namespace TQSerialisation
{
void Transfer(Stream& stream, SWCP::Vertex& vertex)
{
    Transfer(stream, vertex.id);
    Transfer(stream, vertex.x);
    Transfer(stream, vertex.y);
    Transfer(stream, vertex.z);
    Transfer(stream, vertex.radius);
    uint8_t visited = vertex.visited ? 1 : 0;
    Transfer(stream, visited);
    vertex.visited = visited != 0;
    Transfer(stream, vertex.type);
}

void Transfer(Stream& stream, SWCP::Edge& edge)
{
    Transfer(stream, edge.idParent);
    Transfer(stream, edge.idChild);
}
} // namespace TQSerialisation

namespace SWCRecords
{
namespace
{
template <typename Record>
bool PutRecord(ProjectIO::DBAccessor& db, const std::string& key, const Record& record)
{
    return db.Put(key, ProjectIO::DBValueCodec::Encode(record));
}

template <typename Record>
bool WriteRecord(ProjectIO::DBAccessor& db, const std::string& name, const Record& record)
{
    std::string key;
    return db.MakeKey(name, key) && PutRecord(db, key, record);
}
} // namespace

std::string VertexName(int64_t id)
{
    return kVertexPrefix + std::to_string(id);
}

std::string EdgeName(int64_t idParent, int64_t idChild)
{
    return kEdgePrefix + std::to_string(idParent) + "-" + std::to_string(idChild);
}

std::string SectionMappingName(int64_t vertexId, int32_t section)
{
    return kSectionMappingPrefix + std::to_string(vertexId) + "-" + std::to_string(section);
}

bool PutSWCVertex(ProjectIO::DBAccessor& db, const std::string& key, const SWCP::Vertex& vertex)
{
    return PutRecord(db, key, vertex);
}

bool PutSWCEdge(ProjectIO::DBAccessor& db, const std::string& key, const SWCP::Edge& edge)
{
    return PutRecord(db, key, edge);
}

bool PutSectionMapping(ProjectIO::DBAccessor& db, const std::string& key, const SectionMapping& mapping)
{
    return PutRecord(db, key, mapping);
}

void GetAllSWCVertices(const ProjectIO::DBAccessor& db, const std::string& prefix,
                       std::vector<std::pair<std::string, SWCP::Vertex>>& out)
{
    db.ReadAll(prefix, out);
}

void GetAllSWCEdges(const ProjectIO::DBAccessor& db, const std::string& prefix,
                    std::vector<std::pair<std::string, SWCP::Edge>>& out)
{
    db.ReadAll(prefix, out);
}

void GetAllSectionMappings(const ProjectIO::DBAccessor& db, const std::string& prefix,
                           std::vector<std::pair<std::string, SectionMapping>>& out)
{
    db.ReadAll(prefix, out);
}

bool WriteVertex(ProjectIO::DBAccessor& db, const SWCP::Vertex& vertex)
{
    return WriteRecord(db, VertexName(vertex.id), vertex);
}

bool WriteEdge(ProjectIO::DBAccessor& db, const SWCP::Edge& edge)
{
    return WriteRecord(db, EdgeName(edge.idParent, edge.idChild), edge);
}

bool WriteSectionMapping(ProjectIO::DBAccessor& db, int64_t vertexId, int32_t section)
{
    return WriteRecord(db, SectionMappingName(vertexId, section), SectionMapping(vertexId, section));
}
} // namespace SWCRecords
