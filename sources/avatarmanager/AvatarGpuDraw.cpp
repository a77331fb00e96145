#include "avatarmanager/AvatarGpu.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/profiler/FrameStatistics.h"
#include "tqframework/tqshader/Shader.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <tiny_gltf.h>

#include <cmath>

namespace
{
constexpr const char* kHandsMesh = "Wolf3D_Hands";
constexpr const char* kHeadMesh = "Wolf3D_Head";
constexpr int kBaseColourUnit = 10;
constexpr int kNormalUnit = 11;
constexpr GLsizei kSparseTargetStride = 12;
constexpr const char* kTargetAttributes[4] = {"TARGET_0", "TARGET_1", "TARGET_2", "TARGET_3"};

// Brings the service's model from its own origin to the head: a half turn about y and
// a step down to the neck.
glm::mat4 ModelToHead()
{
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(-1.0f, 0.0f, 0.0f, 0.0f);
    m[2] = glm::vec4(0.0f, 0.0f, -1.0f, 0.0f);
    m[3] = glm::vec4(0.0f, -0.648f, 0.0f, 1.0f);
    return m;
}

GLint AvatarUniform(TQ::Shader& program, const char* name)
{
    return program.GetUniform(name).location;
}

void SetAvatarMat4(TQ::Shader& program, const char* name, const glm::mat4& value)
{
    const GLint location = AvatarUniform(program, name);
    if (location != -1)
        glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(value));
}

void SetAvatarVec3(TQ::Shader& program, const char* name, const glm::vec3& value)
{
    const GLint location = AvatarUniform(program, name);
    if (location != -1)
        glUniform3fv(location, 1, glm::value_ptr(value));
}

void SetAvatarVec4(TQ::Shader& program, const char* name, const glm::vec4& value)
{
    const GLint location = AvatarUniform(program, name);
    if (location != -1)
        glUniform4fv(location, 1, glm::value_ptr(value));
}

void SetAvatarInt(TQ::Shader& program, const char* name, int value)
{
    const GLint location = AvatarUniform(program, name);
    if (location != -1)
        glUniform1i(location, value);
}

glm::mat4 LocalMatrix(const tinygltf::Node& node)
{
    if (node.matrix.size() == 16)
    {
        glm::mat4 m;
        for (int i = 0; i < 16; ++i)
            glm::value_ptr(m)[i] = float(node.matrix[size_t(i)]);
        return m;
    }
    glm::mat4 m(1.0f);
    if (node.translation.size() == 3)
        m = glm::translate(m, glm::vec3(float(node.translation[0]), float(node.translation[1]),
                                        float(node.translation[2])));
    if (node.rotation.size() == 4)
        m *= glm::mat4_cast(glm::quat(float(node.rotation[3]), float(node.rotation[0]), float(node.rotation[1]),
                                      float(node.rotation[2])));
    if (node.scale.size() == 3)
        m = glm::scale(m, glm::vec3(float(node.scale[0]), float(node.scale[1]), float(node.scale[2])));
    return m;
}

int ComponentCount(int type)
{
    switch (type)
    {
    case TINYGLTF_TYPE_SCALAR:
        return 1;
    case TINYGLTF_TYPE_VEC2:
        return 2;
    case TINYGLTF_TYPE_VEC3:
        return 3;
    case TINYGLTF_TYPE_VEC4:
        return 4;
    default:
        return 0;
    }
}

bool IsBlended(const tinygltf::Model& model, const tinygltf::Mesh& mesh)
{
    if (mesh.primitives.empty())
        return false;
    const int material = mesh.primitives[0].material;
    return material >= 0 && size_t(material) < model.materials.size() &&
           model.materials[size_t(material)].alphaMode == "BLEND";
}
} // namespace

void AvatarGpu::Draw(const std::string& key, const tinygltf::Model& model, const DrawState& state)
{
    if (!m_program || model.scenes.empty())
        return;
    m_currentKey = key;
    m_state = state;
    m_program->Use();
    SetAvatarMat4(*m_program, "u_VP", state.viewProjection);
    SetAvatarVec3(*m_program, "u_eyePosition", state.eyePosition);

    glDisable(GL_FRAMEBUFFER_SRGB);
    const int scene =
        model.defaultScene >= 0 && size_t(model.defaultScene) < model.scenes.size() ? model.defaultScene : 0;
    m_blendedMesh = -1;
    const glm::mat4 base = state.headTransform * ModelToHead();
    for (const int node : model.scenes[size_t(scene)].nodes)
        DrawNode(model, node, base);
    if (m_blendedMesh >= 0)
    {
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        DrawMesh(model, m_blendedMesh, m_blendedMatrix);
        glDisable(GL_BLEND);
    }
    glEnable(GL_FRAMEBUFFER_SRGB);
}

void AvatarGpu::DrawNode(const tinygltf::Model& model, int node, const glm::mat4& parent)
{
    if (node < 0 || size_t(node) >= model.nodes.size())
        return;
    const tinygltf::Node& n = model.nodes[size_t(node)];
    const glm::mat4 world = parent * LocalMatrix(n);
    if (n.mesh >= 0 && size_t(n.mesh) < model.meshes.size())
    {
        if (IsBlended(model, model.meshes[size_t(n.mesh)]))
        {
            m_blendedMesh = n.mesh;
            m_blendedMatrix = world;
        }
        else
            DrawMesh(model, n.mesh, world);
    }
    for (const int child : n.children)
        DrawNode(model, child, world);
}

void AvatarGpu::DrawMesh(const tinygltf::Model& model, int meshIndex, const glm::mat4& world)
{
    const tinygltf::Mesh& mesh = model.meshes[size_t(meshIndex)];
    if (mesh.name == kHandsMesh || mesh.primitives.empty())
        return;
    const tinygltf::Primitive& primitive = mesh.primitives[0];
    const bool animated = mesh.name == kHeadMesh && !primitive.targets.empty();
    if (primitive.indices < 0)
        return;
    const std::map<int, uint32_t>& buffers = m_bufferObjects[m_currentKey];
    const auto bufferOf = [&buffers](int view) {
        const auto found = buffers.find(view);
        return found == buffers.end() ? 0u : found->second;
    };

    std::vector<GLint> enabled;
    for (const auto& [name, accessorIndex] : primitive.attributes)
    {
        const tinygltf::Accessor& accessor = model.accessors[size_t(accessorIndex)];
        glBindBuffer(GL_ARRAY_BUFFER, bufferOf(accessor.bufferView));
        const int count = ComponentCount(accessor.type);
        const auto location = m_attributeLocations.find(name);
        if (location == m_attributeLocations.end() || location->second < 0 || count == 0)
            continue;
        const int stride = accessor.ByteStride(model.bufferViews[size_t(accessor.bufferView)]);
        if (stride == -1)
        {
            LogMessage(LogWarning, "The avatar's attribute %s has no byte stride", name.c_str());
            continue;
        }
        glVertexAttribPointer(GLuint(location->second), count, GLenum(accessor.componentType),
                              accessor.normalized ? GL_TRUE : GL_FALSE, stride,
                              reinterpret_cast<const void*>(accessor.byteOffset));
        glEnableVertexAttribArray(GLuint(location->second));
        enabled.push_back(location->second);
    }

    if (animated)
        for (int k = 0; k < 4; ++k)
        {
            const int target = m_state.morphTargetIndices[size_t(k)];
            if (target < 0 || size_t(target) >= primitive.targets.size())
                continue;
            const auto position = primitive.targets[size_t(target)].find("POSITION");
            if (position == primitive.targets[size_t(target)].end())
                continue;
            const tinygltf::Accessor& accessor = model.accessors[size_t(position->second)];
            if (accessor.bufferView < 0)
                continue;
            glBindBuffer(GL_ARRAY_BUFFER, bufferOf(accessor.bufferView));
            const int location = m_attributeLocations[kTargetAttributes[k]];
            if (location < 0)
                continue;
            // Densified sparse targets have a buffer of their own beyond the model's views.
            const bool ownView = size_t(accessor.bufferView) >= model.bufferViews.size();
            const int stride = accessor.sparse.isSparse || ownView
                                   ? kSparseTargetStride
                                   : accessor.ByteStride(model.bufferViews[size_t(accessor.bufferView)]);
            if (stride == -1)
                continue;
            glVertexAttribPointer(GLuint(location), ComponentCount(accessor.type), GLenum(accessor.componentType),
                                  accessor.normalized ? GL_TRUE : GL_FALSE, stride,
                                  reinterpret_cast<const void*>(ownView ? 0 : accessor.byteOffset));
            glEnableVertexAttribArray(GLuint(location));
        }

    const tinygltf::Accessor& indices = model.accessors[size_t(primitive.indices)];
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, bufferOf(indices.bufferView));
    const int mode = primitive.mode < 0 ? TINYGLTF_MODE_TRIANGLES : primitive.mode;

    SetAvatarMat4(*m_program, "u_W", world);
    SetAvatarInt(*m_program, "u_texture", kBaseColourUnit);
    SetAvatarInt(*m_program, "u_normalTexture", kNormalUnit);
    const glm::vec4& w = m_state.morphWeights;
    SetAvatarVec4(*m_program, "u_t",
                  animated ? glm::vec4(std::fabs(m_state.mouthOpenness * w.x), w.y, w.z, w.w) : glm::vec4(0.0f));

    const std::vector<uint32_t>& textures = m_textures[m_currentKey];
    const auto textureOf = [&textures](int index) {
        return index >= 0 && size_t(index) < textures.size() ? textures[size_t(index)] : 0u;
    };
    const tinygltf::Material* material =
        primitive.material >= 0 ? &model.materials[size_t(primitive.material)] : nullptr;
    const bool normalMap = material && material->normalTexture.index >= 0;
    SetAvatarInt(*m_program, "u_useNormalTexture", normalMap ? 1 : 0);
    if (normalMap)
    {
        glActiveTexture(GL_TEXTURE0 + kNormalUnit);
        glBindTexture(GL_TEXTURE_2D, textureOf(material->normalTexture.index));
    }
    glActiveTexture(GL_TEXTURE0 + kBaseColourUnit);
    glBindTexture(GL_TEXTURE_2D, material ? textureOf(material->pbrMetallicRoughness.baseColorTexture.index) : 0u);

    glDrawElements(GLenum(mode), GLsizei(indices.count), GLenum(indices.componentType),
                   reinterpret_cast<const void*>(indices.byteOffset));

    glBindTexture(GL_TEXTURE_2D, 0);
    if (normalMap)
    {
        glActiveTexture(GL_TEXTURE0 + kNormalUnit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    for (const GLint location : enabled)
        glDisableVertexAttribArray(GLuint(location));
    if (animated)
        for (const char* name : kTargetAttributes)
            if (m_attributeLocations[name] >= 0)
                glDisableVertexAttribArray(GLuint(m_attributeLocations[name]));
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    FrameStatistics::GetInstance().AddDrawCall();
    FrameStatistics::GetInstance().AddTriangles(int32_t(indices.count / 3));
}
