#pragma once

// Avatar models for the tests, written by tinygltf as the avatar service's files
// are: a "Wolf3D_Head" with seven morph targets (the last one sparse, without a
// buffer view), "Wolf3D_Hands", a blended "Wolf3D_Glasses" and a 2×2 texture. The
// hostile variants are written by hand where tinygltf would refuse to write them.

#include <tiny_gltf.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace AvatarTest
{
// The sparse target moves vertex 2 by this displacement.
constexpr float kSparseDisplacement[3] = {0.25f, -0.5f, 0.75f};
constexpr uint16_t kSparseVertex = 2;

inline int AddView(tinygltf::Model& model, const std::vector<unsigned char>& bytes, int target = 0)
{
    std::vector<unsigned char>& data = model.buffers[0].data;
    while (data.size() % 4 != 0)
        data.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = data.size();
    view.byteLength = bytes.size();
    view.target = target;
    data.insert(data.end(), bytes.begin(), bytes.end());
    model.bufferViews.push_back(view);
    return int(model.bufferViews.size() - 1);
}

template <typename T>
std::vector<unsigned char> Bytes(const std::vector<T>& values)
{
    std::vector<unsigned char> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

inline int AddAccessor(tinygltf::Model& model, int view, int componentType, int type, size_t count)
{
    tinygltf::Accessor accessor;
    accessor.bufferView = view;
    accessor.componentType = componentType;
    accessor.type = type;
    accessor.count = count;
    if (type == TINYGLTF_TYPE_VEC3 && view >= 0)
    {
        accessor.minValues = {-1.0, -1.0, -1.0};
        accessor.maxValues = {1.0, 1.0, 1.0};
    }
    model.accessors.push_back(accessor);
    return int(model.accessors.size() - 1);
}

// A quad of half-size `half` in the xy plane, facing +z.
struct AvatarModelOptions
{
    float half = 0.1f;
    int targets = 7;
    bool sparseTarget = true;
    bool hands = true;
    bool glasses = true;
    // A node with both a matrix and a translation (the translation must be ignored).
    bool matrixNode = false;
    // The glasses' node before the head's in node order.
    bool glassesFirst = false;
    uint8_t rgba[4] = {255, 0, 0, 255};
    // The glasses' own texture.
    uint8_t glassesRgba[4] = {0, 255, 0, 255};
};

inline tinygltf::Model AvatarModel(const AvatarModelOptions& options = {})
{
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "tinygltf";
    model.buffers.resize(1);
    const float h = options.half;
    constexpr int kVertexTarget = TINYGLTF_TARGET_ARRAY_BUFFER;
    const int positions =
        AddAccessor(model, AddView(model, Bytes<float>({-h, -h, 0, h, -h, 0, h, h, 0, -h, h, 0}), kVertexTarget),
                    TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 4);
    const int normals =
        AddAccessor(model, AddView(model, Bytes<float>({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}), kVertexTarget),
                    TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 4);
    const int uvs = AddAccessor(model, AddView(model, Bytes<float>({0, 0, 1, 0, 1, 1, 0, 1}), kVertexTarget),
                                TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, 4);
    const int indices =
        AddAccessor(model, AddView(model, Bytes<uint16_t>({0, 1, 2, 0, 2, 3}), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                    TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, 6);

    tinygltf::Primitive primitive;
    primitive.attributes = {{"POSITION", positions}, {"NORMAL", normals}, {"TEXCOORD_0", uvs}};
    primitive.indices = indices;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    primitive.material = 0;
    for (int t = 0; t < options.targets; ++t)
    {
        const bool sparse = options.sparseTarget && t == options.targets - 1;
        int accessor = 0;
        if (!sparse)
            accessor = AddAccessor(model, AddView(model, Bytes<float>(std::vector<float>(12, 0.01f * float(t + 1)))),
                                   TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 4);
        else
        {
            accessor = AddAccessor(model, -1, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 4);
            tinygltf::Accessor& a = model.accessors[size_t(accessor)];
            a.sparse.isSparse = true;
            a.sparse.count = 1;
            a.sparse.indices.bufferView = AddView(model, Bytes<uint16_t>({kSparseVertex}));
            a.sparse.indices.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
            // This reader's sparse offsets start unset.
            a.sparse.indices.byteOffset = 0;
            a.sparse.values.byteOffset = 0;
            a.sparse.values.bufferView = AddView(
                model, Bytes<float>({kSparseDisplacement[0], kSparseDisplacement[1], kSparseDisplacement[2]}));
        }
        primitive.targets.push_back({{"POSITION", accessor}});
    }

    tinygltf::Image image;
    image.width = 2;
    image.height = 2;
    image.component = 4;
    image.bits = 8;
    image.pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image.mimeType = "image/png";
    for (int i = 0; i < 4; ++i)
        image.image.insert(image.image.end(), options.rgba, options.rgba + 4);
    model.images.push_back(image);
    image.image.clear();
    for (int i = 0; i < 4; ++i)
        image.image.insert(image.image.end(), options.glassesRgba, options.glassesRgba + 4);
    model.images.push_back(image);
    for (const int source : {0, 1})
    {
        tinygltf::Texture texture;
        texture.source = source;
        model.textures.push_back(texture);
    }

    tinygltf::Material skin;
    skin.name = "Wolf3D_Skin";
    skin.pbrMetallicRoughness.baseColorTexture.index = 0;
    model.materials.push_back(skin);
    tinygltf::Material glass;
    glass.name = "Wolf3D_Glasses";
    glass.alphaMode = "BLEND";
    glass.pbrMetallicRoughness.baseColorTexture.index = 1;
    model.materials.push_back(glass);

    tinygltf::Mesh head;
    head.name = "Wolf3D_Head";
    head.primitives.push_back(primitive);
    model.meshes.push_back(head);
    tinygltf::Primitive plain = primitive;
    plain.targets.clear();
    tinygltf::Mesh hands;
    hands.name = "Wolf3D_Hands";
    hands.primitives.push_back(plain);
    model.meshes.push_back(hands);
    tinygltf::Mesh glasses;
    glasses.name = "Wolf3D_Glasses";
    plain.material = 1;
    glasses.primitives.push_back(plain);
    model.meshes.push_back(glasses);

    tinygltf::Node root;
    root.name = "Armature";
    model.nodes.push_back(root);
    const auto addChild = [&model](tinygltf::Node node) {
        model.nodes.push_back(node);
        model.nodes[0].children.push_back(int(model.nodes.size() - 1));
    };
    tinygltf::Node glassesNode;
    glassesNode.name = "Glasses";
    glassesNode.mesh = 2;
    if (options.glasses && options.glassesFirst)
        addChild(glassesNode);
    tinygltf::Node headNode;
    headNode.name = "Head";
    headNode.mesh = 0;
    if (options.matrixNode)
    {
        headNode.matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        headNode.translation = {5.0, 5.0, 5.0};
    }
    addChild(headNode);
    if (options.hands)
    {
        tinygltf::Node node;
        node.name = "Hands";
        node.mesh = 1;
        addChild(node);
    }
    if (options.glasses && !options.glassesFirst)
        addChild(glassesNode);
    tinygltf::Scene scene;
    scene.nodes = {0};
    model.scenes.push_back(scene);
    model.defaultScene = 0;
    return model;
}

// The model as a binary glTF file, written by tinygltf.
inline std::string GlbBytes(const tinygltf::Model& model)
{
    tinygltf::TinyGLTF writer;
    std::ostringstream out;
    writer.WriteGltfSceneToStream(&model, out, false, true);
    return out.str();
}

// A binary glTF file around a JSON text and a binary chunk, as the format frames it.
inline std::string GlbFromJson(std::string json, std::string bin = std::string())
{
    while (json.size() % 4 != 0)
        json += ' ';
    while (bin.size() % 4 != 0)
        bin += '\0';
    std::string out;
    const auto put = [&out](uint32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); };
    const uint32_t length = uint32_t(12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size()));
    put(0x46546C67u);
    put(2);
    put(length);
    put(uint32_t(json.size()));
    put(0x4E4F534Au);
    out += json;
    if (!bin.empty())
    {
        put(uint32_t(bin.size()));
        put(0x004E4942u);
        out += bin;
    }
    return out;
}
} // namespace AvatarTest
