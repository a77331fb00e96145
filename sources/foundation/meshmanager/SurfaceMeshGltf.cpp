#include "foundation/meshmanager/SurfaceMesh.h"

#include "foundation/meshmanager/MeshRecord.h"
#include "foundation/voxels/raster/Raster.h"
#include "tqframework/logging/Logging.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>

// Binary glTF: the first primitive of every mesh, taken as a triangle list; nodes,
// scenes and transforms are not consulted.
namespace
{
// The bytes of an accessor's elements, checked over its whole range: element i
// starts at data + i * stride. Null when the accessor does not fit its buffer.
struct AccessorView
{
    const unsigned char* data = nullptr;
    size_t stride = 0;
    size_t count = 0;
    int componentType = 0;
    int components = 0;
};

size_t ComponentBytes(int type)
{
    switch (type)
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

bool View(const tinygltf::Model& model, int index, AccessorView& view)
{
    if (index < 0 || size_t(index) >= model.accessors.size())
        return false;
    const tinygltf::Accessor& accessor = model.accessors[size_t(index)];
    if (accessor.bufferView < 0 || size_t(accessor.bufferView) >= model.bufferViews.size())
        return false;
    const tinygltf::BufferView& bufferView = model.bufferViews[size_t(accessor.bufferView)];
    if (bufferView.buffer < 0 || size_t(bufferView.buffer) >= model.buffers.size())
        return false;
    const std::vector<unsigned char>& buffer = model.buffers[size_t(bufferView.buffer)].data;
    const int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(accessor.type));
    const size_t componentBytes = ComponentBytes(accessor.componentType);
    if (components <= 0 || componentBytes == 0)
        return false;
    const size_t element = size_t(components) * componentBytes;
    const size_t stride = bufferView.byteStride > 0 ? bufferView.byteStride : element;
    const size_t start = bufferView.byteOffset + accessor.byteOffset;
    if (start < bufferView.byteOffset || start > buffer.size() || bufferView.byteOffset + bufferView.byteLength > buffer.size())
        return false;
    if (accessor.count > 0)
    {
        // The last element must end inside both the view and the buffer.
        const size_t span = (accessor.count - 1) > (std::numeric_limits<size_t>::max() - element) / stride
                                ? std::numeric_limits<size_t>::max()
                                : (accessor.count - 1) * stride + element;
        if (span > buffer.size() - start || start + span > bufferView.byteOffset + bufferView.byteLength)
            return false;
    }
    view = {buffer.data() + start, stride, accessor.count, accessor.componentType, components};
    return true;
}

float ReadFloat(const unsigned char* at)
{
    float value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

uint32_t ReadIndex(const AccessorView& view, size_t i)
{
    const unsigned char* at = view.data + i * view.stride;
    switch (view.componentType)
    {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return *at;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
    {
        uint16_t value;
        std::memcpy(&value, at, sizeof(value));
        return value;
    }
    default:
    {
        uint32_t value;
        std::memcpy(&value, at, sizeof(value));
        return value;
    }
    }
}

int Attribute(const tinygltf::Primitive& primitive, const char* name)
{
    const auto found = primitive.attributes.find(name);
    return found == primitive.attributes.end() ? -1 : found->second;
}

int BaseColorTexture(const tinygltf::Model& model, const tinygltf::Primitive& primitive)
{
    if (primitive.material < 0 || size_t(primitive.material) >= model.materials.size())
        return -1;
    return model.materials[size_t(primitive.material)].pbrMetallicRoughness.baseColorTexture.index;
}

// The material pixel type of an image by its component count and bit depth.
Raster::DataType ImageType(const tinygltf::Image& image)
{
    const bool eight = image.bits == 8;
    switch (image.component)
    {
    case 1:
        return eight ? Raster::R8 : Raster::R16;
    case 2:
        return eight ? Raster::RG8 : Raster::RG16;
    case 3:
        return eight ? Raster::RGB8 : Raster::RGB16;
    default:
        return eight ? Raster::RGBA8 : Raster::RGBA16;
    }
}

// The image as a raster of the given type; invalid when its bytes do not have that layout.
Raster ImageRaster(const tinygltf::Image& image, Raster::DataType type)
{
    if (image.width <= 0 || image.height <= 0)
        return Raster();
    const glm::ivec3 size(image.width, image.height, 1);
    if (Raster::StandardByteSize(type, size) != image.image.size())
        return Raster();
    Raster raster = Raster::ConstructEmpty(type, size);
    std::memcpy(raster.GetData(), image.image.data(), image.image.size());
    return raster;
}

bool Fail(const std::string& name, const char* why)
{
    LogMessage(LogWarning, "Failed reading GLB file: %s ; %s", name.c_str(), why);
    ZVLOG_LOCATION();
    return false;
}
} // namespace

bool SurfaceMesh::LoadGLTF(const std::string& path, ProjectIO::DBAccessor& db)
{
    m_vertexCount = 0;
    m_indexCount = 0;
    m_hasColors = false;
    m_hasTexCoords = false;

    tinygltf::Model model;
    std::string error, warning;
    bool loaded = false;
    try
    {
        tinygltf::TinyGLTF loader;
        loaded = loader.LoadBinaryFromFile(&model, &error, &warning, path, tinygltf::REQUIRE_VERSION);
    }
    catch (const std::exception& exception)
    {
        error = exception.what();
    }
    if (!warning.empty())
        LogMessage(LogInfo, "Warn: %s\n", warning.c_str());
    if (!loaded)
        return Fail(m_name, error.c_str());

    // First pass: sizes, colours and textures of the whole model.
    uint64_t indexCount = 0, vertexCount = 0, colorCount = 0;
    size_t textured = 0;
    for (const tinygltf::Mesh& mesh : model.meshes)
    {
        if (mesh.primitives.empty())
            return Fail(m_name, "a mesh has no primitive");
        const tinygltf::Primitive& primitive = mesh.primitives.front();
        if (primitive.indices < 0 || size_t(primitive.indices) >= model.accessors.size())
            return Fail(m_name, "a primitive has no indices");
        indexCount += model.accessors[size_t(primitive.indices)].count;
        textured += BaseColorTexture(model, primitive) >= 0 ? 1 : 0;
        for (const auto& [name, accessor] : primitive.attributes)
        {
            if (accessor < 0 || size_t(accessor) >= model.accessors.size())
                return Fail(m_name, "an attribute names no accessor");
            const tinygltf::Accessor& data = model.accessors[size_t(accessor)];
            if (name == "POSITION")
                vertexCount += data.count;
            else if (name == "COLOR_0" && data.type == TINYGLTF_TYPE_VEC3)
                colorCount += data.count;
        }
    }
    if (indexCount == 0 || vertexCount == 0 || model.meshes.empty())
        return Fail(m_name, "nothing to store");
    if (vertexCount > uint64_t(std::numeric_limits<int32_t>::max()) ||
        indexCount > uint64_t(std::numeric_limits<int32_t>::max()))
        return Fail(m_name, "the mesh is too large");
    m_hasColors = colorCount == vertexCount;
    m_hasTexCoords = !model.textures.empty();
    const bool allTextured = textured == model.meshes.size();

    const size_t n = size_t(vertexCount);
    std::vector<float> positions(3 * n, 0.0f);
    std::vector<uint8_t> colors(m_hasColors ? 3 * n : 0, 255);
    std::vector<float> texCoords(m_hasTexCoords ? 2 * n : 0, 0.0f);
    std::vector<uint8_t> materials(allTextured ? n : 0, 0);
    std::vector<uint32_t> indices;
    indices.reserve(size_t(indexCount));

    // Second pass: every mesh's primitive after the ones before it.
    size_t base = 0;
    size_t droppedTriangles = 0;
    for (const tinygltf::Mesh& mesh : model.meshes)
    {
        const tinygltf::Primitive& primitive = mesh.primitives.front();
        AccessorView positionView, indexView;
        const int positionAccessor = Attribute(primitive, "POSITION");
        if (positionAccessor >= 0 && (!View(model, positionAccessor, positionView) ||
                                      positionView.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT ||
                                      positionView.components != 3))
            return Fail(m_name, "the positions do not fit their buffer");
        const size_t partVertices = positionAccessor >= 0 ? positionView.count : 0;
        if (!View(model, primitive.indices, indexView) || indexView.components != 1 ||
            (indexView.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
             indexView.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
             indexView.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
            return Fail(m_name, "the indices do not fit their buffer");

        const int texture = BaseColorTexture(model, primitive);
        for (size_t t = 0; t + 2 < indexView.count; t += 3)
        {
            const uint32_t a = ReadIndex(indexView, t), b = ReadIndex(indexView, t + 1), c = ReadIndex(indexView, t + 2);
            if (a >= partVertices || b >= partVertices || c >= partVertices)
            {
                ++droppedTriangles;
                continue;
            }
            for (const uint32_t index : {a, b, c})
            {
                indices.push_back(uint32_t(base + index));
                if (allTextured)
                    materials[base + index] = uint8_t(texture & 0xFF);
            }
        }
        for (size_t v = 0; v < partVertices; ++v)
            for (int k = 0; k < 3; ++k)
                positions[3 * (base + v) + size_t(k)] = ReadFloat(positionView.data + v * positionView.stride + 4 * k);

        AccessorView view;
        const int texCoordAccessor = Attribute(primitive, "TEXCOORD_0");
        if (m_hasTexCoords && texCoordAccessor >= 0 && View(model, texCoordAccessor, view) &&
            view.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT && view.components == 2)
        {
            for (size_t v = 0; v < std::min(view.count, partVertices); ++v)
                for (int k = 0; k < 2; ++k)
                    texCoords[2 * (base + v) + size_t(k)] = ReadFloat(view.data + v * view.stride + 4 * k);
        }
        const int colorAccessor = Attribute(primitive, "COLOR_0");
        if (m_hasColors && colorAccessor >= 0 && View(model, colorAccessor, view) && view.components == 3)
        {
            for (size_t v = 0; v < std::min(view.count, partVertices); ++v)
                for (int k = 0; k < 3; ++k)
                {
                    const unsigned char* at = view.data + v * view.stride;
                    uint8_t& out = colors[3 * (base + v) + size_t(k)];
                    if (view.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE)
                        out = at[k];
                    else if (view.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT)
                        out = uint8_t(std::clamp(ReadFloat(at + 4 * k), 0.0f, 1.0f) * 255.0f);
                    else if (view.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT)
                        out = at[2 * k + 1];
                }
        }
        base += partVertices;
    }
    if (droppedTriangles > 0)
        LogMessage(LogWarning, "GLB file %s: %zu triangles name vertices that are not there and are left out",
                   m_name.c_str(), droppedTriangles);
    for (size_t v = 0; v < texCoords.size(); v += 2)
        texCoords[v + 1] = 1.0f - texCoords[v + 1];

    m_vertexCount = int32_t(n);
    if (!SetIndices(std::move(indices)))
        return Fail(m_name, "an index lies outside the vertices");
    const bool stored = BuildAndStore(db, positions, colors, texCoords, materials);
    FreeCpuData();
    if (!stored || !m_hasTexCoords)
        return stored;

    const int firstSource = model.textures.front().source;
    if (firstSource < 0 || size_t(firstSource) >= model.images.size())
        return stored;
    const tinygltf::Image& first = model.images[size_t(firstSource)];
    const Raster::DataType type = ImageType(first);
    if (!allTextured)
    {
        const Raster image = ImageRaster(first, type);
        return image.Valid() ? SaveMaterials(image, db) : stored;
    }
    int width = 1, height = 1;
    for (const tinygltf::Image& image : model.images)
    {
        width = std::max(width, image.width);
        height = std::max(height, image.height);
    }
    const glm::ivec3 size((width + 3) / 4 * 4, height, int(model.images.size()));
    if (Raster::StandardByteSize(type, size) > MeshTexture::kMaxImageBytes)
    {
        LogMessage(LogError, "Material images of %s not stored: together they are too large", m_name.c_str());
        ZVLOG_LOCATION();
        return stored;
    }
    Raster combined = Raster::ConstructEmpty(type, size);
    for (size_t i = 0; i < model.images.size(); ++i)
    {
        const Raster image = ImageRaster(model.images[i], type);
        if (!image.Valid())
        {
            LogMessage(LogWarning, "GLB file %s: image %zu differs in layout from the first; its material stays empty",
                       m_name.c_str(), i);
            continue;
        }
        combined.PlaceResized(image, glm::ivec3(0, 0, int(i)), glm::ivec3(size.x, size.y, 1));
    }
    LogMessage(LogInfo, "material texture images combined");
    return SaveMaterials(combined, db);
}
