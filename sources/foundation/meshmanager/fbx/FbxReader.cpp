#include "foundation/meshmanager/fbx/FbxReader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

namespace Fbx
{
namespace
{
const char kMagic[] = "Kaydara FBX Binary  ";
constexpr size_t kHeaderSize = 27;
constexpr uint32_t kLargeRecordVersion = 7500;
constexpr int kMaxDepth = 64;
// No array of a mesh file needs more; it stops decompression bombs early.
constexpr uint64_t kMaxArrayBytes = uint64_t(1) << 30;
// Deflate never packs more than 1032 bytes into one; a compressed array that
// claims more than that of its stored bytes is refused before anything is allocated.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr uint64_t kInflateSlack = 64;

// ASCII FBX starts with a comment line or a record name, never with the binary magic.
bool LooksLikeAsciiFbx(const std::string& bytes)
{
    size_t at = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n'))
        ++at;
    const std::string head = bytes.substr(at, 256);
    return head.compare(0, 5, "; FBX") == 0 || head.compare(0, 18, "FBXHeaderExtension") == 0;
}

struct Property
{
    char type = 0;
    int64_t integer = 0;
    double number = 0.0;
    // Strings and raw data: for raw data the 4-byte length comes first, as stored.
    std::string bytes;
    std::vector<double> numbers;
    std::vector<int64_t> integers;
};

struct Node
{
    std::string name;
    std::vector<Property> properties;
    std::vector<std::unique_ptr<Node>> children;

    const Node* Child(const char* childName) const
    {
        for (const auto& child : children)
            if (child->name == childName)
                return child.get();
        return nullptr;
    }
    int64_t Id() const { return !properties.empty() ? properties[0].integer : 0; }
    std::string Text(size_t i) const { return i < properties.size() ? properties[i].bytes : std::string(); }
};

class Parser
{
public:
    explicit Parser(const std::string& bytes) : m_bytes(bytes) {}

    void ReadFile(Node& root)
    {
        if (m_bytes.size() < kHeaderSize || std::memcmp(m_bytes.data(), kMagic, sizeof(kMagic) - 1) != 0 ||
            m_bytes[20] != '\0' || m_bytes[21] != '\x1a' || m_bytes[22] != '\0')
        {
            if (LooksLikeAsciiFbx(m_bytes))
                throw std::runtime_error("an ASCII FBX file, which is not read; only binary FBX files are");
            throw std::runtime_error("not a binary FBX file");
        }
        m_at = 23;
        m_version = Read<uint32_t>();
        while (m_at < m_bytes.size())
        {
            auto node = std::make_unique<Node>();
            if (!ReadNode(*node, 0))
                break;
            root.children.push_back(std::move(node));
        }
    }

private:
    template <typename T>
    T Read()
    {
        Need(sizeof(T));
        T value;
        std::memcpy(&value, m_bytes.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        return value;
    }

    void Need(uint64_t count) const
    {
        if (count > m_bytes.size() - m_at)
            throw std::runtime_error("the file ends inside a record");
    }

    // False for the empty record that closes a list of nodes.
    bool ReadNode(Node& node, int depth)
    {
        if (depth > kMaxDepth)
            throw std::runtime_error("records are nested too deeply");
        const bool large = m_version >= kLargeRecordVersion;
        const uint64_t end = large ? Read<uint64_t>() : Read<uint32_t>();
        const uint64_t propertyCount = large ? Read<uint64_t>() : Read<uint32_t>();
        const uint64_t propertyBytes = large ? Read<uint64_t>() : Read<uint32_t>();
        const uint8_t nameLength = Read<uint8_t>();
        if (end == 0 && propertyCount == 0 && propertyBytes == 0 && nameLength == 0)
            return false;
        if (end <= m_at || end > m_bytes.size())
            throw std::runtime_error("a record ends outside the file");
        Need(nameLength);
        node.name.assign(m_bytes.data() + m_at, nameLength);
        m_at += nameLength;

        // Each property takes at least its type byte.
        if (end < m_at || propertyBytes > end - m_at || propertyCount > propertyBytes)
            throw std::runtime_error("a record's properties do not fit it");
        const uint64_t propertiesEnd = m_at + propertyBytes;
        node.properties.resize(size_t(propertyCount));
        for (Property& property : node.properties)
            ReadProperty(property, propertiesEnd);
        if (m_at != propertiesEnd)
            throw std::runtime_error("a record's properties do not fill their length");

        while (m_at < end)
        {
            auto child = std::make_unique<Node>();
            if (!ReadNode(*child, depth + 1))
                break;
            node.children.push_back(std::move(child));
        }
        if (m_at != end)
            throw std::runtime_error("a record's children do not fill it");
        return true;
    }

    void ReadProperty(Property& property, uint64_t limit)
    {
        property.type = Read<char>();
        switch (property.type)
        {
        case 'Y': property.integer = Read<int16_t>(); break;
        case 'C': property.integer = Read<uint8_t>(); break;
        case 'I': property.integer = Read<int32_t>(); break;
        case 'L': property.integer = Read<int64_t>(); break;
        case 'F': property.number = Read<float>(); break;
        case 'D': property.number = Read<double>(); break;
        case 'S':
        case 'R':
        {
            const uint32_t length = Read<uint32_t>();
            Need(length);
            if (property.type == 'R')
                property.bytes.assign(m_bytes.data() + m_at - 4, length + 4u);
            else
                property.bytes.assign(m_bytes.data() + m_at, length);
            m_at += length;
            break;
        }
        case 'f': ReadArray<float>(property.numbers); break;
        case 'd': ReadArray<double>(property.numbers); break;
        case 'i': ReadArray<int32_t>(property.integers); break;
        case 'l': ReadArray<int64_t>(property.integers); break;
        case 'b':
        case 'c': ReadArray<uint8_t>(property.integers); break;
        default: throw std::runtime_error("a property has an unknown type");
        }
        if (m_at > limit)
            throw std::runtime_error("a property runs past its record's properties");
    }

    template <typename T, typename Out>
    void ReadArray(std::vector<Out>& out)
    {
        const uint32_t length = Read<uint32_t>();
        const uint32_t encoding = Read<uint32_t>();
        const uint32_t stored = Read<uint32_t>();
        const uint64_t bytes = uint64_t(length) * sizeof(T);
        Need(stored);
        if (uint64_t(length) * std::max(sizeof(T), sizeof(Out)) > kMaxArrayBytes)
            throw std::runtime_error("an array is too large");
        if (encoding == 0 && stored != bytes)
            throw std::runtime_error("an array's length does not match its bytes");
        if (encoding == 1 && bytes > uint64_t(stored) * kMaxInflateRatio + kInflateSlack)
            throw std::runtime_error("a compressed array declares more than its bytes can hold");
        std::vector<T> values(length);
        if (encoding == 0)
        {
            if (bytes > 0)
                std::memcpy(values.data(), m_bytes.data() + m_at, bytes);
        }
        else if (encoding == 1 && bytes == 0)
        {
            // Nothing to unpack; zlib is not handed an empty output buffer.
        }
        else if (encoding == 1)
        {
            uLongf unpacked = uLongf(bytes);
            const int result = uncompress(reinterpret_cast<Bytef*>(values.data()), &unpacked,
                                          reinterpret_cast<const Bytef*>(m_bytes.data() + m_at), stored);
            if (result != Z_OK || unpacked != bytes)
                throw std::runtime_error("a compressed array does not unpack to its length");
        }
        else
        {
            throw std::runtime_error("an array has an unknown encoding");
        }
        m_at += stored;
        out.assign(values.begin(), values.end());
    }

    const std::string& m_bytes;
    size_t m_at = 0;
    uint32_t m_version = 0;
};

const std::vector<double>* Numbers(const Node* node)
{
    return node && !node->properties.empty() ? &node->properties[0].numbers : nullptr;
}

const std::vector<int64_t>* Integers(const Node* node)
{
    return node && !node->properties.empty() ? &node->properties[0].integers : nullptr;
}

std::string TextOf(const Node* node)
{
    return node ? node->Text(0) : std::string();
}

// The first texture-coordinate set, one pair per polygon corner; empty when the
// set is missing or does not cover the corners.
std::vector<float> CornerTexCoords(const Node& geometry, const std::vector<int64_t>& polygonIndices)
{
    const Node* layer = geometry.Child("LayerElementUV");
    const std::vector<double>* uv = layer ? Numbers(layer->Child("UV")) : nullptr;
    if (!uv)
        return {};
    const std::vector<int64_t>* uvIndex = Integers(layer->Child("UVIndex"));
    const std::string mapping = TextOf(layer->Child("MappingInformationType"));
    const bool indexed = TextOf(layer->Child("ReferenceInformationType")) == "IndexToDirect";
    const bool byCorner = mapping == "ByPolygonVertex";
    if (!byCorner && mapping != "ByVertice" && mapping != "ByVertex" && mapping != "ByControlPoint")
        return {};

    std::vector<float> out;
    out.reserve(2 * polygonIndices.size());
    for (size_t corner = 0; corner < polygonIndices.size(); ++corner)
    {
        const int64_t raw = polygonIndices[corner];
        int64_t i = byCorner ? int64_t(corner) : (raw < 0 ? -raw - 1 : raw);
        if (indexed)
        {
            if (!uvIndex || i < 0 || size_t(i) >= uvIndex->size())
                return {};
            i = (*uvIndex)[size_t(i)];
        }
        if (i < 0 || size_t(2 * i + 1) >= uv->size())
            return {};
        out.push_back(float((*uv)[size_t(2 * i)]));
        out.push_back(float((*uv)[size_t(2 * i + 1)]));
    }
    return out;
}

// A vertex per polygon corner; the polygons, closed by a negative index (-i - 1),
// triangulated as fans. Corners naming missing control points drop their polygon.
bool BuildMesh(const Node& geometry, Mesh& mesh, std::string& error)
{
    const std::vector<double>* vertices = Numbers(geometry.Child("Vertices"));
    const std::vector<int64_t>* polygons = Integers(geometry.Child("PolygonVertexIndex"));
    if (!vertices || !polygons)
    {
        error = "a mesh has no vertices or polygons";
        return false;
    }
    const size_t controlPoints = vertices->size() / 3;
    mesh.positions.reserve(3 * polygons->size());
    for (const int64_t raw : *polygons)
    {
        const int64_t point = raw < 0 ? -raw - 1 : raw;
        if (point < 0 || size_t(point) >= controlPoints)
        {
            error = "a polygon names a vertex that is not there";
            return false;
        }
        for (int k = 0; k < 3; ++k)
            mesh.positions.push_back(float((*vertices)[size_t(3 * point + k)]));
    }
    size_t first = 0;
    for (size_t corner = 0; corner < polygons->size(); ++corner)
    {
        if ((*polygons)[corner] >= 0)
            continue;
        for (size_t k = first + 1; k + 1 <= corner; ++k)
            mesh.indices.insert(mesh.indices.end(), {uint32_t(first), uint32_t(k), uint32_t(k + 1)});
        first = corner + 1;
    }
    mesh.texCoords = CornerTexCoords(geometry, *polygons);
    return true;
}
} // namespace

bool ReadScene(const std::string& bytes, std::vector<Mesh>& meshes, std::string& error)
{
    meshes.clear();
    Node root;
    try
    {
        Parser(bytes).ReadFile(root);
    }
    catch (const std::exception& failure)
    {
        error = failure.what();
        return false;
    }
    const Node* objects = root.Child("Objects");
    const Node* connections = root.Child("Connections");
    if (!objects)
    {
        error = "the file has no objects";
        return false;
    }

    std::map<int64_t, const Node*> byId;
    std::vector<const Node*> models;
    for (const auto& object : objects->children)
    {
        byId[object->Id()] = object.get();
        if (object->name == "Model" && object->Text(2) == "Mesh")
            models.push_back(object.get());
    }
    auto find = [&byId](int64_t id, const char* kind) -> const Node* {
        const auto found = byId.find(id);
        return found != byId.end() && found->second->name == kind ? found->second : nullptr;
    };
    // Connections in file order: (child, parent, property).
    struct Link
    {
        int64_t child, parent;
        std::string property;
    };
    std::vector<Link> links;
    if (connections)
        for (const auto& c : connections->children)
            if (c->name == "C" && c->properties.size() >= 3)
                links.push_back({c->properties[1].integer, c->properties[2].integer, c->Text(3)});
    auto childrenOf = [&](int64_t parent, const char* kind, const char* property) {
        std::vector<const Node*> found;
        for (const Link& link : links)
            if (link.parent == parent && (!property || link.property == property))
                if (const Node* node = find(link.child, kind))
                    found.push_back(node);
        return found;
    };

    for (const Node* model : models)
    {
        const std::vector<const Node*> geometries = childrenOf(model->Id(), "Geometry", nullptr);
        if (geometries.empty())
            continue;
        Mesh mesh;
        if (!BuildMesh(*geometries.front(), mesh, error))
        {
            meshes.clear();
            return false;
        }
        for (const Node* material : childrenOf(model->Id(), "Material", nullptr))
        {
            Material out;
            const std::vector<const Node*> textures = childrenOf(material->Id(), "Texture", "DiffuseColor");
            if (!textures.empty())
            {
                const Node& texture = *textures.front();
                out.hasDiffuseTexture = true;
                out.diffuse.relativeFileName = TextOf(texture.Child("RelativeFilename"));
                out.diffuse.fileName = TextOf(texture.Child("FileName"));
                for (const Node* video : childrenOf(texture.Id(), "Video", nullptr))
                {
                    const Node* content = video->Child("Content");
                    if (content && !content->properties.empty() && content->properties[0].type == 'R')
                        out.diffuse.content = content->properties[0].bytes;
                    break;
                }
            }
            mesh.materials.push_back(std::move(out));
        }
        meshes.push_back(std::move(mesh));
    }
    return true;
}
} // namespace Fbx
