#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The least of binary FBX (versions 7.x) that a surface import takes: each mesh's
// polygons triangulated as fans, its first texture-coordinate set, and its
// materials with their diffuse textures and embedded images. Arrays may be stored
// plain or zlib-compressed. ASCII FBX is not read: it is refused as such.
namespace Fbx
{
struct Texture
{
    std::string relativeFileName;
    std::string fileName;
    // The embedded image as the file stores it: a 4-byte length, then the bytes;
    // empty when the texture embeds nothing.
    std::string content;
};

struct Material
{
    bool hasDiffuseTexture = false;
    Texture diffuse;
};

// One mesh: a vertex per polygon corner (so that texture coordinates given per
// corner stay apart), triangles indexing those vertices.
struct Mesh
{
    std::vector<float> positions;
    // Two floats per vertex; empty without a texture-coordinate set.
    std::vector<float> texCoords;
    std::vector<uint32_t> indices;
    // The materials connected to the mesh, in connection order.
    std::vector<Material> materials;
};

// Parses a whole binary FBX file. False, with the reason, for anything that is not
// a well-formed binary file; every length and offset is checked before use.
bool ReadScene(const std::string& bytes, std::vector<Mesh>& meshes, std::string& error);
} // namespace Fbx
