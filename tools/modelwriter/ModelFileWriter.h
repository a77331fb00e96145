#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"
#include "tqframework/tqmaterials/ModelMaterialDesc.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Writes ".bdae" model files from models described in code: the image, effect,
// material and geometry sections as typed records, then the scene document.
namespace ModelFile
{
// One mesh block: attribute offsets inside a vertex (−1 when absent), interleaved
// vertex bytes and a triangle list. Indices are stored 16-bit up to 65535 of them.
struct MeshBlock
{
    int32_t positionOffset = -1;
    int32_t alphaOffset = -1;
    int32_t colorOffset = -1;
    int32_t normalOffset = -1;
    int32_t uvOffset = -1;
    int32_t uv2Offset = -1;
    int32_t stride = 0;
    int32_t vertexCount = 0;
    std::vector<uint8_t> vertices;
    std::vector<uint32_t> indices;
};

struct GeometryPart
{
    MeshBlock mesh;
    std::string materialSymbol;
};

// A node of the scene document.
struct Node
{
    std::string name; // empty: written without a name
    std::string geometry; // empty: no geometry instance
    // Material symbol -> material id.
    std::map<std::string, std::string> materials;
    glm::vec3 translate{0.0f};
    // Axis and angle in degrees; no rotation while the angle is 0.
    glm::vec4 rotate{0.0f, 0.0f, 1.0f, 0.0f};
    glm::vec3 scale{1.0f};
    std::vector<Node> children;
};

struct Model
{
    std::map<std::string, std::string> images;
    std::map<std::string, ModelMaterialDesc> effects;
    std::map<std::string, std::string> materialEffects;
    std::vector<std::pair<std::string, std::vector<GeometryPart>>> geometries;
    std::string scene;
};

// The vertex layout the writers use: position (3 floats), normal (3 signed bytes
// and one pad byte), texture coordinate (2 floats).
constexpr int32_t kStride = 24;
void AddVertex(MeshBlock& mesh, const glm::vec3& position, const glm::vec3& normal, float u, float v);
MeshBlock MakeBox(const glm::vec3& halfSize);
MeshBlock MakeSphere(float radius, int rings, int segments);

// A material description of one plain colour.
ModelMaterialDesc ColorEffect(const glm::vec4& diffuse);

// A scene document holding one visual scene with the given top-level nodes.
std::string SceneDocument(const std::vector<Node>& nodes);

void Write(const Model& model, TQ::FileHandle& file);
// Writes to a disk file; false when it cannot be written.
bool WriteFile(const Model& model, const std::string& path);
} // namespace ModelFile
