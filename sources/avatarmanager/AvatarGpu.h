#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace TQ
{
class Shader;
}

namespace tinygltf
{
class Model;
struct Mesh;
}

// The GPU side of the avatars: the avatar program, one upload per model key (buffers
// with densified sparse morph targets, textures) and the drawing of a model in its
// bind pose at a head transform. Frame thread only; GL objects live as long as the
// process's context.
class AvatarGpu
{
public:
    // The morph layout the avatar service's seven targets give, and any other.
    static constexpr const char* kSevenTargetLayout = "2.0";
    static constexpr const char* kOtherLayout = "1.8";

    // What one avatar is drawn with.
    struct DrawState
    {
        glm::mat4 viewProjection{1.0f};
        glm::vec3 eyePosition{0.0f};
        glm::mat4 headTransform{1.0f};
        float mouthOpenness = 0.0f;
        std::array<int, 4> morphTargetIndices{0, 0, 0, 0};
        glm::vec4 morphWeights{0.0f};
    };

    // Builds the avatar program and looks up its attribute locations.
    AvatarGpu();

    // Tags the model's morph layout, creates the GL buffers of its buffer views (and
    // of its view-less sparse accessors) and its textures, replacing earlier ones of
    // the key. The model must have passed the model check.
    void Upload(const std::string& key, tinygltf::Model& model);
    void Draw(const std::string& key, const tinygltf::Model& model, const DrawState& state);

    // Writes the model's morph layout into its asset's minimum version: "2.0" when the
    // first primitive of the first mesh has the seven targets, else "1.8"; a model
    // without meshes or primitives keeps its own text.
    static void TagMorphLayout(tinygltf::Model& model);
    // The morph layout tag of a model.
    static std::string GetMorphLayout(const tinygltf::Model& model);
    // The GL buffer of a buffer view of the key; 0 when none.
    uint32_t GetBuffer(const std::string& key, int view) const;
    const std::vector<uint32_t>& GetTextures(const std::string& key) const;
    TQ::Shader* GetProgram() const { return m_program; }
    int GetAttributeLocation(const std::string& name) const;

private:
    void UploadBuffers(const std::string& key, tinygltf::Model& model);
    void UploadTextures(const std::string& key, const tinygltf::Model& model);
    void DrawNode(const tinygltf::Model& model, int node, const glm::mat4& parent);
    void DrawMesh(const tinygltf::Model& model, int mesh, const glm::mat4& world);

    TQ::Shader* m_program = nullptr;
    std::map<std::string, int> m_attributeLocations;
    std::map<std::string, std::map<int, uint32_t>> m_bufferObjects;
    std::unordered_map<std::string, std::vector<uint32_t>> m_textures;
    // Scratch values of the avatar being drawn.
    std::string m_currentKey;
    DrawState m_state;
    int m_blendedMesh = -1;
    glm::mat4 m_blendedMatrix{1.0f};
};
