#pragma once

#include <string>

// The record names of the mesh store; each is stored under "experiment::name".
namespace MeshKeys
{
constexpr const char* kMeshes = "meshes::";
constexpr const char* kMeshMeta = "meshMeta::";
constexpr const char* kMeshBoundingBoxes = "meshBoundingBoxes::";
constexpr const char* kMeshMaterials = "meshMaterials::";
constexpr const char* kMeshColors = "meshColors::";
constexpr const char* kMeshSpecificTags = "meshSpecificTags::";
constexpr const char* kMeshTransformOf = "meshTransform::";
// The transform of the whole mesh set.
constexpr const char* kMeshSetTransform = "meshTransform";
constexpr const char* kMeshTags = "meshTags";
constexpr const char* kTagOpacities = "tagOpacities::";

// A per-mesh record name: the family followed by the mesh name.
inline std::string Of(const char* family, const std::string& mesh) { return family + mesh; }

// A mesh name taken from a key: the text after its last ':'.
inline std::string NameFromKey(const std::string& key)
{
    const size_t colon = key.rfind(':');
    return colon == std::string::npos ? key : key.substr(colon + 1);
}
} // namespace MeshKeys
