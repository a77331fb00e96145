#pragma once

#include "foundation/swcmanager/swcgraph/SWCP.h"
#include "projectfileio/metadata/DBAccessor.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The skeleton's records in the project database. Keys are "experiment::name";
// values are the little-endian bytes below, with no header:
//   "swcVertices::<id>"                  vertex, 41 bytes, voxel units: int64 id,
//                                        float64 x, y, z, float32 radius, uint8
//                                        visited, int32 type
//   "edge::<parent>-<child>"             edge, 16 bytes: int64 parent, int64 child
//   "sectionMapping::<vertex>-<section>" int64 vertex id, int32 section index
//   "vertex::..."                        older vertex records in physical units
// Numbers in names are plain decimal with a leading "-" when negative.
namespace SWCRecords
{
constexpr const char* kVertexPrefix = "swcVertices::";
constexpr const char* kEdgePrefix = "edge::";
constexpr const char* kSectionMappingPrefix = "sectionMapping::";
constexpr const char* kLegacyVertexPrefix = "vertex::";

// A vertex id and the HOC section it belongs to.
using SectionMapping = std::pair<int64_t, int32_t>;

std::string VertexName(int64_t id);
std::string EdgeName(int64_t idParent, int64_t idChild);
std::string SectionMappingName(int64_t vertexId, int32_t section);

// Store one record under a full key ("experiment::name"); false when the database
// refuses the write.
bool PutSWCVertex(ProjectIO::DBAccessor& db, const std::string& key, const SWCP::Vertex& vertex);
bool PutSWCEdge(ProjectIO::DBAccessor& db, const std::string& key, const SWCP::Edge& edge);
bool PutSectionMapping(ProjectIO::DBAccessor& db, const std::string& key, const SectionMapping& mapping);

// Every non-empty record under a full prefix with its key, in key order. A value
// shorter than its record throws the serialisation's short-read error.
void GetAllSWCVertices(const ProjectIO::DBAccessor& db, const std::string& prefix,
                       std::vector<std::pair<std::string, SWCP::Vertex>>& out);
void GetAllSWCEdges(const ProjectIO::DBAccessor& db, const std::string& prefix,
                    std::vector<std::pair<std::string, SWCP::Edge>>& out);
void GetAllSectionMappings(const ProjectIO::DBAccessor& db, const std::string& prefix,
                           std::vector<std::pair<std::string, SectionMapping>>& out);

// The same, under the name of the database's in-memory experiment; false when
// the key cannot be formed or the database refuses the write.
bool WriteVertex(ProjectIO::DBAccessor& db, const SWCP::Vertex& vertex);
bool WriteEdge(ProjectIO::DBAccessor& db, const SWCP::Edge& edge);
bool WriteSectionMapping(ProjectIO::DBAccessor& db, int64_t vertexId, int32_t section);
} // namespace SWCRecords

namespace TQSerialisation
{
class Stream;
// The stored layouts above: `visited` is stored before `type`.
void Transfer(Stream& stream, SWCP::Vertex& vertex);
void Transfer(Stream& stream, SWCP::Edge& edge);
} // namespace TQSerialisation
