#include "avatarmanager/AvatarGpu.h"

#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"

#include <epoxy/gl.h>
#include <tiny_gltf.h>

#include <cstring>

namespace
{
// Three floats per element: view-less sparse accessors are morph displacements.
constexpr size_t kDisplacementBytes = 12;

size_t AvatarElementBytes(const tinygltf::Accessor& accessor)
{
    const int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(accessor.type));
    const int bytes = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(accessor.componentType));
    return components > 0 && bytes > 0 ? size_t(components) * size_t(bytes) : 0;
}

uint64_t ReadSparseIndex(const unsigned char* data, int componentType)
{
    switch (componentType)
    {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return data[0];
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
    {
        uint16_t value = 0;
        std::memcpy(&value, data, sizeof(value));
        return value;
    }
    case TINYGLTF_COMPONENT_TYPE_INT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    {
        uint32_t value = 0;
        std::memcpy(&value, data, sizeof(value));
        return value;
    }
    default:
        return 0;
    }
}

size_t SparseIndexBytes(int componentType)
{
    return componentType == TINYGLTF_COMPONENT_TYPE_FLOAT
               ? 0
               : size_t(std::max(0, tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(componentType))));
}

const unsigned char* ViewBytes(const tinygltf::Model& model, int view, size_t offset)
{
    const tinygltf::BufferView& v = model.bufferViews[size_t(view)];
    return model.buffers[size_t(v.buffer)].data.data() + v.byteOffset + offset;
}

// Writes the sparse values of an accessor over the array; the model check has
// proved every index and value in range.
void WriteSparse(const tinygltf::Model& model, const tinygltf::Accessor& accessor, std::vector<unsigned char>& array)
{
    const size_t element = AvatarElementBytes(accessor);
    const auto& sparse = accessor.sparse;
    const size_t indexBytes = SparseIndexBytes(sparse.indices.componentType);
    const unsigned char* indices = ViewBytes(model, sparse.indices.bufferView, size_t(sparse.indices.byteOffset));
    const unsigned char* values = ViewBytes(model, sparse.values.bufferView, size_t(sparse.values.byteOffset));
    for (size_t j = 0; j < size_t(std::max(0, sparse.count)); ++j)
    {
        const uint64_t k =
            indexBytes == 0 ? 0 : ReadSparseIndex(indices + j * indexBytes, sparse.indices.componentType);
        if ((k + 1) * element > array.size())
            continue;
        std::memcpy(array.data() + k * element, values + j * element, element);
    }
}

GLenum ViewTarget(int target)
{
    return target == GL_ELEMENT_ARRAY_BUFFER ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
}
} // namespace

AvatarGpu::AvatarGpu()
{
    m_program = ShaderCache::GetInstance().GetProgram("Avatar.fs", "Avatar.vs", "");
    if (!m_program)
        return;
    m_program->Use();
    const std::pair<const char*, const char*> attributes[] = {
        {"POSITION", "a_pos"},        {"NORMAL", "a_normal"},       {"TEXCOORD_0", "a_uv"},
        {"TARGET_0", "a_target0"},    {"TARGET_1", "a_target1"},    {"TARGET_2", "a_target2"},
        {"TARGET_3", "a_target3"},
    };
    const uint32_t program = m_program->GetProgramID();
    for (const auto& [key, name] : attributes)
        m_attributeLocations[key] = program == TQ::Shader::kNoProgram ? -1 : glGetAttribLocation(program, name);
}

void AvatarGpu::TagMorphLayout(tinygltf::Model& model)
{
    if (!model.meshes.empty() && !model.meshes[0].primitives.empty())
        model.asset.minVersion =
            model.meshes[0].primitives[0].targets.size() == 7 ? kSevenTargetLayout : kOtherLayout;
}

std::string AvatarGpu::GetMorphLayout(const tinygltf::Model& model)
{
    return model.asset.minVersion;
}

int AvatarGpu::GetAttributeLocation(const std::string& name) const
{
    const auto found = m_attributeLocations.find(name);
    return found == m_attributeLocations.end() ? -1 : found->second;
}

uint32_t AvatarGpu::GetBuffer(const std::string& key, int view) const
{
    const auto model = m_bufferObjects.find(key);
    if (model == m_bufferObjects.end())
        return 0;
    const auto buffer = model->second.find(view);
    return buffer == model->second.end() ? 0 : buffer->second;
}

const std::vector<uint32_t>& AvatarGpu::GetTextures(const std::string& key) const
{
    static const std::vector<uint32_t> s_none;
    const auto found = m_textures.find(key);
    return found == m_textures.end() ? s_none : found->second;
}

void AvatarGpu::Upload(const std::string& key, tinygltf::Model& model)
{
    TagMorphLayout(model);
    UploadBuffers(key, model);
    UploadTextures(key, model);
}

void AvatarGpu::UploadBuffers(const std::string& key, tinygltf::Model& model)
{
    std::map<int, uint32_t> buffers;
    for (size_t i = 0; i < model.bufferViews.size(); ++i)
    {
        const tinygltf::BufferView& view = model.bufferViews[i];
        const tinygltf::Accessor* sparse = nullptr;
        for (const tinygltf::Accessor& accessor : model.accessors)
            if (accessor.bufferView == int(i) && accessor.sparse.isSparse)
            {
                sparse = &accessor;
                break;
            }
        const GLenum target = ViewTarget(view.target);
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(target, buffer);
        const unsigned char* bytes = ViewBytes(model, int(i), 0);
        if (!sparse)
            glBufferData(target, GLsizeiptr(view.byteLength), bytes, GL_STATIC_DRAW);
        else
        {
            std::vector<unsigned char> array(bytes, bytes + view.byteLength);
            WriteSparse(model, *sparse, array);
            glBufferData(target, GLsizeiptr(array.size()), array.data(), GL_STATIC_DRAW);
        }
        glBindBuffer(target, 0);
        buffers[int(i)] = buffer;
    }

    int extra = 0;
    for (tinygltf::Accessor& accessor : model.accessors)
    {
        if (accessor.bufferView != -1 || !accessor.sparse.isSparse)
            continue;
        accessor.bufferView = int(model.bufferViews.size()) + extra++;
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        std::vector<unsigned char> array(accessor.count * kDisplacementBytes, 0);
        WriteSparse(model, accessor, array);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(array.size()), array.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        buffers[accessor.bufferView] = buffer;
    }
    m_bufferObjects[key] = std::move(buffers);
}

void AvatarGpu::UploadTextures(const std::string& key, const tinygltf::Model& model)
{
    std::vector<uint32_t> textures(model.textures.size(), 0);
    if (!textures.empty())
        glGenTextures(GLsizei(textures.size()), textures.data());
    glActiveTexture(GL_TEXTURE10);
    // Rows of one- and three-component images are not padded.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (size_t i = 0; i < model.textures.size(); ++i)
    {
        const tinygltf::Image& image = model.images[size_t(model.textures[i].source)];
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        const GLenum format = image.component == 1   ? GL_RED
                              : image.component == 2 ? GL_RG
                              : image.component == 3 ? GL_RGB
                                                     : GL_RGBA;
        const GLenum type = image.bits == 16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_BYTE;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, format, type, image.image.data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_textures[key] = std::move(textures);
}
