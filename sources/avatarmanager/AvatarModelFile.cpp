#include "avatarmanager/AvatarModelFile.h"

#include <stb/stb_image.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <vector>

namespace
{
size_t AvatarComponentBytes(int componentType)
{
    switch (componentType)
    {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return 2;
    case TINYGLTF_COMPONENT_TYPE_INT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
        return 4;
    default:
        return 0;
    }
}

template <typename T>
bool InRange(int index, const std::vector<T>& items)
{
    return index >= 0 && size_t(index) < items.size();
}

// A byte range [offset, offset + length) inside a size, without overflow.
bool Fits(uint64_t offset, uint64_t length, uint64_t size)
{
    return offset <= size && length <= size - offset;
}

bool ViewFitsBuffer(const tinygltf::Model& model, int view)
{
    if (!InRange(view, model.bufferViews))
        return false;
    const tinygltf::BufferView& v = model.bufferViews[size_t(view)];
    return InRange(v.buffer, model.buffers) &&
           Fits(v.byteOffset, v.byteLength, model.buffers[size_t(v.buffer)].data.size());
}

// The elements of an accessor that has a view lie inside it.
bool AccessorFitsView(const tinygltf::Model& model, const tinygltf::Accessor& accessor)
{
    if (accessor.bufferView < 0)
        return true;
    if (!ViewFitsBuffer(model, accessor.bufferView))
        return false;
    const tinygltf::BufferView& view = model.bufferViews[size_t(accessor.bufferView)];
    const int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(accessor.type));
    const size_t componentBytes = AvatarComponentBytes(accessor.componentType);
    if (components <= 0 || componentBytes == 0)
        return false;
    if (accessor.count == 0)
        return accessor.byteOffset <= view.byteLength;
    const uint64_t element = uint64_t(components) * componentBytes;
    const uint64_t stride = view.byteStride > 0 ? view.byteStride : element;
    const uint64_t count = accessor.count;
    if (count - 1 > (std::numeric_limits<uint64_t>::max() - element) / stride)
        return false;
    return Fits(accessor.byteOffset, (count - 1) * stride + element, view.byteLength);
}

// Every sparse index addresses an element of the array the upload fills, and every
// value lies inside its view.
bool SparseFits(const tinygltf::Model& model, const tinygltf::Accessor& accessor, std::string& why)
{
    const auto& sparse = accessor.sparse;
    if (sparse.count < 0 || size_t(sparse.count) > accessor.count)
        return why = "sparse count beyond the accessor", false;
    const int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(accessor.type));
    const uint64_t element = uint64_t(components > 0 ? components : 0) * AvatarComponentBytes(accessor.componentType);
    if (element == 0)
        return why = "sparse accessor of unknown type", false;
    // The array the values are written into: the view's bytes, or three floats per
    // element for an accessor without a view.
    const uint64_t target = accessor.bufferView >= 0 ? model.bufferViews[size_t(accessor.bufferView)].byteLength
                                                     : uint64_t(accessor.count) * 12u;
    if (!ViewFitsBuffer(model, sparse.indices.bufferView) || !ViewFitsBuffer(model, sparse.values.bufferView))
        return why = "sparse view out of range", false;
    const size_t indexBytes = AvatarComponentBytes(sparse.indices.componentType);
    const uint64_t count = uint64_t(sparse.count);
    const tinygltf::BufferView& indexView = model.bufferViews[size_t(sparse.indices.bufferView)];
    const tinygltf::BufferView& valueView = model.bufferViews[size_t(sparse.values.bufferView)];
    if (indexBytes == 0 || sparse.indices.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT)
        return why = "sparse indices of unknown type", false;
    if (!Fits(uint64_t(sparse.indices.byteOffset), count * indexBytes, indexView.byteLength) ||
        !Fits(uint64_t(sparse.values.byteOffset), count * element, valueView.byteLength))
        return why = "sparse data beyond its view", false;
    const unsigned char* indices =
        model.buffers[size_t(indexView.buffer)].data.data() + indexView.byteOffset + size_t(sparse.indices.byteOffset);
    for (uint64_t j = 0; j < count; ++j)
    {
        uint64_t k = 0;
        for (size_t b = 0; b < indexBytes; ++b)
            k |= uint64_t(indices[j * indexBytes + b]) << (8 * b);
        if (k >= accessor.count || !Fits(k * element, element, target))
            return why = "sparse index " + std::to_string(k) + " beyond the accessor", false;
    }
    return true;
}

bool NodeTreeFits(const tinygltf::Model& model, int node, std::vector<bool>& visited, std::string& why)
{
    if (!InRange(node, model.nodes))
        return why = "node index out of range", false;
    if (visited[size_t(node)])
        return why = "node reached twice", false;
    visited[size_t(node)] = true;
    const tinygltf::Node& n = model.nodes[size_t(node)];
    if (n.mesh >= 0 && !InRange(n.mesh, model.meshes))
        return why = "mesh index out of range", false;
    for (const int child : n.children)
        if (!NodeTreeFits(model, child, visited, why))
            return false;
    return true;
}

bool TextureFits(const tinygltf::Model& model, int texture)
{
    return texture < 0 || InRange(texture, model.textures);
}

// The drawing reads every vertex an index names, in every attribute and morph target.
bool IndicesWithinVertices(const tinygltf::Model& model, const tinygltf::Primitive& primitive)
{
    const tinygltf::Accessor& indices = model.accessors[size_t(primitive.indices)];
    if (!AccessorFitsView(model, indices))
        return false;
    uint64_t vertices = std::numeric_limits<uint64_t>::max();
    for (const auto& [name, accessor] : primitive.attributes)
        vertices = std::min<uint64_t>(vertices, model.accessors[size_t(accessor)].count);
    for (const auto& target : primitive.targets)
        for (const auto& [name, accessor] : target)
            vertices = std::min<uint64_t>(vertices, model.accessors[size_t(accessor)].count);
    if (indices.count == 0)
        return true;
    const tinygltf::BufferView& view = model.bufferViews[size_t(indices.bufferView)];
    const size_t bytes = AvatarComponentBytes(indices.componentType);
    const size_t stride = view.byteStride > 0 ? view.byteStride : bytes;
    const unsigned char* data =
        model.buffers[size_t(view.buffer)].data.data() + view.byteOffset + indices.byteOffset;
    for (size_t i = 0; i < indices.count; ++i)
    {
        uint64_t index = 0;
        for (size_t b = 0; b < bytes; ++b)
            index |= uint64_t(data[i * stride + b]) << (8 * b);
        if (index >= vertices)
            return false;
    }
    return true;
}

bool PrimitiveFits(const tinygltf::Model& model, const tinygltf::Primitive& primitive, std::string& why)
{
    for (const auto& [name, accessor] : primitive.attributes)
    {
        if (!InRange(accessor, model.accessors))
            return why = "attribute " + name + " without accessor", false;
        const int type = model.accessors[size_t(accessor)].type;
        if (type != TINYGLTF_TYPE_SCALAR && type != TINYGLTF_TYPE_VEC2 && type != TINYGLTF_TYPE_VEC3 &&
            type != TINYGLTF_TYPE_VEC4)
            return why = "attribute " + name + " of unsupported type", false;
        if (model.accessors[size_t(accessor)].bufferView < 0)
            return why = "attribute " + name + " without buffer view", false;
    }
    if (primitive.indices >= 0)
    {
        if (!InRange(primitive.indices, model.accessors) || model.accessors[size_t(primitive.indices)].bufferView < 0)
            return why = "index accessor out of range", false;
        const int type = model.accessors[size_t(primitive.indices)].componentType;
        if (type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
            type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
            return why = "indices of unsupported type", false;
    }
    if (primitive.indices >= 0 && !IndicesWithinVertices(model, primitive))
        return why = "an index beyond the vertices", false;
    const int mode = primitive.mode < 0 ? TINYGLTF_MODE_TRIANGLES : primitive.mode;
    if (mode != 0 && mode != 1 && mode != 2 && mode != 4 && mode != 5 && mode != 6)
        return why = "unsupported primitive mode", false;
    if (primitive.material >= 0 && !InRange(primitive.material, model.materials))
        return why = "material index out of range", false;
    for (const auto& target : primitive.targets)
        for (const auto& [name, accessor] : target)
            if (!InRange(accessor, model.accessors))
                return why = "morph target " + name + " without accessor", false;
    return true;
}
// Reads a picture's size from its header and decodes it only when it fits the model's
// budget: a small file can hold a picture that decodes to gigabytes.
bool LoadCheckedPicture(tinygltf::Image* image, const int index, std::string* error, std::string* warning,
                        int width, int height, const unsigned char* bytes, int size, void* budget)
{
    // What the model's earlier pictures left of the budget.
    uint64_t& remaining = *static_cast<uint64_t*>(budget);
    const std::string name = "image[" + std::to_string(index) + "]";
    int pictureWidth = 0;
    int pictureHeight = 0;
    int components = 0;
    if (!bytes || size <= 0 || !stbi_info_from_memory(bytes, size, &pictureWidth, &pictureHeight, &components))
    {
        if (error)
            *error += name + " is not a picture that can be read.\n";
        return false;
    }
    if (pictureWidth > AvatarModelFile::kMaxPictureSide || pictureHeight > AvatarModelFile::kMaxPictureSide)
    {
        if (error)
            *error += name + " is " + std::to_string(pictureWidth) + " x " + std::to_string(pictureHeight) +
                      " pixels; an avatar's pictures are at most " + std::to_string(AvatarModelFile::kMaxPictureSide) +
                      " pixels a side.\n";
        return false;
    }
    // Pictures are decoded to four channels, of two bytes each for 16-bit pictures.
    const uint64_t decoded = uint64_t(pictureWidth) * uint64_t(pictureHeight) * 4u *
                             (stbi_is_16_bit_from_memory(bytes, size) ? 2u : 1u);
    if (decoded > remaining)
    {
        if (error)
            *error += name + " would take the model's pictures beyond their limit of decoded bytes.\n";
        return false;
    }
    remaining -= decoded;
    return tinygltf::LoadImageData(image, index, error, warning, width, height, bytes, size, nullptr);
}
} // namespace

namespace AvatarModelFile
{
bool LoadFromMemory(const std::string& bytes, tinygltf::Model& model, std::string& warning, std::string& error,
                    uint64_t pictureBytes)
{
    if (bytes.size() > std::numeric_limits<unsigned int>::max())
        return error = "the model is too large", false;
    tinygltf::TinyGLTF reader;
    // No file-system access: a buffer or image that names an outside file fails to load.
    reader.SetFsCallbacks(tinygltf::FsCallbacks{nullptr, nullptr, nullptr, nullptr, nullptr});
    uint64_t pictureBudget = pictureBytes;
    reader.SetImageLoader(&LoadCheckedPicture, &pictureBudget);
    return reader.LoadBinaryFromMemory(&model, &error, &warning, reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<unsigned int>(bytes.size()), "");
}

bool Load(const std::string& absolutePath, uint64_t maxBytes, tinygltf::Model& model, std::string& warning,
          std::string& error)
{
    std::ifstream in(absolutePath, std::ios::binary | std::ios::ate);
    if (!in)
        return error = "cannot open \"" + absolutePath + "\"", false;
    const std::streamoff size = in.tellg();
    if (size < 0 || uint64_t(size) > maxBytes)
        return error = "\"" + absolutePath + "\" is larger than " + std::to_string(maxBytes) + " bytes", false;
    std::string bytes(size_t(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size))
        return error = "cannot read \"" + absolutePath + "\"", false;
    return LoadFromMemory(bytes, model, warning, error);
}

bool IsDrawable(const tinygltf::Model& model, std::string& why)
{
    if (model.scenes.empty())
        return why = "no scene", false;
    if (model.defaultScene >= 0 && !InRange(model.defaultScene, model.scenes))
        return why = "default scene out of range", false;
    for (const tinygltf::Scene& scene : model.scenes)
    {
        std::vector<bool> visited(model.nodes.size(), false);
        for (const int node : scene.nodes)
            if (!NodeTreeFits(model, node, visited, why))
                return false;
    }
    for (const tinygltf::Accessor& accessor : model.accessors)
    {
        if (accessor.bufferView >= 0 && !AccessorFitsView(model, accessor))
            return why = "accessor beyond its buffer view", false;
        if (accessor.sparse.isSparse && !SparseFits(model, accessor, why))
            return false;
    }
    for (const tinygltf::BufferView& view : model.bufferViews)
        if (!InRange(view.buffer, model.buffers) ||
            !Fits(view.byteOffset, view.byteLength, model.buffers[size_t(view.buffer)].data.size()))
            return why = "buffer view beyond its buffer", false;
    for (const tinygltf::Mesh& mesh : model.meshes)
        for (const tinygltf::Primitive& primitive : mesh.primitives)
            if (!PrimitiveFits(model, primitive, why))
                return false;
    for (const tinygltf::Material& material : model.materials)
        if (!TextureFits(model, material.normalTexture.index) ||
            !TextureFits(model, material.pbrMetallicRoughness.baseColorTexture.index))
            return why = "material texture out of range", false;
    for (const tinygltf::Texture& texture : model.textures)
    {
        if (!InRange(texture.source, model.images))
            return why = "texture without image", false;
        const tinygltf::Image& image = model.images[size_t(texture.source)];
        const uint64_t width = uint64_t(std::max(image.width, 0));
        const uint64_t height = uint64_t(std::max(image.height, 0));
        const uint64_t bytes = width * height * uint64_t(std::max(image.component, 0)) * (image.bits == 16 ? 2u : 1u);
        if (bytes == 0 || image.component > 4 || image.image.size() != bytes)
            return why = "texture image without pixels", false;
    }
    return true;
}
} // namespace AvatarModelFile
