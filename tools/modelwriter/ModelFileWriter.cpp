#include "ModelFileWriter.h"

#include "tqframework/tqfilesystem/DiskFile.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <glm/gtc/constants.hpp>

#include <cmath>
#include <cstring>
#include <sstream>

namespace ModelFile
{
namespace
{
// The alphabetical order of the common-profile parameter names, by slot.
constexpr int kStoredSlotOrder[ModelMaterialDesc::kSlotCount] = {1, 2, 0, 9, 5, 6, 4, 3, 8, 7};

void WriteString(TQ::FileHandle& file, const std::string& text)
{
    TQSerialisation::WriteInt(file, static_cast<int32_t>(text.size()));
    file.Write(text.data(), text.size());
}

void WriteMaterial(TQ::FileHandle& file, const ModelMaterialDesc& description)
{
    for (int slot : kStoredSlotOrder)
    {
        const ModelMaterialParam& param = description.params[slot];
        for (int c = 0; c < 4; ++c)
            TQSerialisation::WriteFloat(file, param.color[c]);
        TQSerialisation::WriteFloat(file, param.value);
        WriteString(file, param.texture);
        TQSerialisation::WriteInt(file, param.kind);
    }
    TQSerialisation::WriteInt(file, description.tag);
}

void WriteMesh(TQ::FileHandle& file, const MeshBlock& mesh)
{
    for (int32_t value : {mesh.positionOffset, mesh.alphaOffset, mesh.colorOffset, mesh.normalOffset, mesh.uvOffset,
                          mesh.uv2Offset, mesh.vertexCount, static_cast<int32_t>(mesh.indices.size()), mesh.stride})
        TQSerialisation::WriteInt(file, value);
    if (mesh.indices.size() <= 65535)
        for (uint32_t index : mesh.indices)
            TQSerialisation::WriteUInt16(file, static_cast<uint16_t>(index));
    else
        for (uint32_t index : mesh.indices)
            TQSerialisation::WriteUInt(file, index);
    file.Write(reinterpret_cast<const char*>(mesh.vertices.data()), mesh.vertices.size());
}

int8_t NormalByte(float component)
{
    return static_cast<int8_t>(std::lround(std::fmax(-1.0f, std::fmin(1.0f, component)) * 127.0f));
}

std::string Escape(const std::string& text)
{
    std::string escaped;
    for (char c : text)
    {
        switch (c)
        {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

void WriteNode(std::ostringstream& out, const Node& node, int depth)
{
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    out << indent << "<node";
    if (!node.name.empty())
        out << " name=\"" << Escape(node.name) << "\"";
    out << ">\n";
    out << indent << "  <translate>" << node.translate.x << " " << node.translate.y << " " << node.translate.z
        << "</translate>\n";
    if (node.rotate.w != 0.0f)
        out << indent << "  <rotate>" << node.rotate.x << " " << node.rotate.y << " " << node.rotate.z << " "
            << node.rotate.w << "</rotate>\n";
    out << indent << "  <scale>" << node.scale.x << " " << node.scale.y << " " << node.scale.z << "</scale>\n";
    if (!node.geometry.empty())
    {
        out << indent << "  <instance_geometry url=\"#" << Escape(node.geometry) << "\">\n";
        out << indent << "    <bind_material><technique_common>\n";
        for (const auto& [symbol, material] : node.materials)
            out << indent << "      <instance_material symbol=\"" << Escape(symbol) << "\" target=\"#"
                << Escape(material) << "\"/>\n";
        out << indent << "    </technique_common></bind_material>\n";
        out << indent << "  </instance_geometry>\n";
    }
    for (const Node& child : node.children)
        WriteNode(out, child, depth + 1);
    out << indent << "</node>\n";
}
} // namespace

void AddVertex(MeshBlock& mesh, const glm::vec3& position, const glm::vec3& normal, float u, float v)
{
    uint8_t vertex[kStride] = {};
    std::memcpy(vertex, &position, 12);
    const int8_t bytes[3] = {NormalByte(normal.x), NormalByte(normal.y), NormalByte(normal.z)};
    std::memcpy(vertex + 12, bytes, 3);
    const float uv[2] = {u, v};
    std::memcpy(vertex + 16, uv, 8);
    mesh.vertices.insert(mesh.vertices.end(), vertex, vertex + kStride);
    ++mesh.vertexCount;
}

namespace
{
MeshBlock EmptyMesh()
{
    MeshBlock mesh;
    mesh.positionOffset = 0;
    mesh.normalOffset = 12;
    mesh.uvOffset = 16;
    mesh.stride = kStride;
    return mesh;
}
} // namespace

MeshBlock MakeBox(const glm::vec3& half)
{
    MeshBlock mesh = EmptyMesh();
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f})
        {
            // The face's texture runs along its lower other axis, then its higher one,
            // so that a face looking along y shows a picture upright (u along x, v
            // along z), as those looking along x and z do.
            const int a = axis == 0 ? 1 : 0;
            const int b = axis == 2 ? 1 : 2;
            // (a, b) turns the other way round the normal for the faces along y.
            const bool turned = axis == 1;
            glm::vec3 normal(0.0f);
            normal[axis] = side;
            const uint32_t first = static_cast<uint32_t>(mesh.vertexCount);
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& corner : corners)
            {
                glm::vec3 position;
                position[axis] = side * half[axis];
                position[a] = corner[0] * half[a];
                position[b] = corner[1] * half[b];
                AddVertex(mesh, position, normal, (corner[0] + 1) * 0.5f, (corner[1] + 1) * 0.5f);
            }
            // Counter-clockwise seen from outside.
            if ((side > 0) != turned)
                mesh.indices.insert(mesh.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
            else
                mesh.indices.insert(mesh.indices.end(), {first, first + 2, first + 1, first, first + 3, first + 2});
        }
    return mesh;
}

MeshBlock MakeSphere(float radius, int rings, int segments)
{
    MeshBlock mesh = EmptyMesh();
    for (int ring = 0; ring <= rings; ++ring)
    {
        const float theta = glm::pi<float>() * static_cast<float>(ring) / static_cast<float>(rings);
        for (int segment = 0; segment <= segments; ++segment)
        {
            const float phi = 2.0f * glm::pi<float>() * static_cast<float>(segment) / static_cast<float>(segments);
            const glm::vec3 normal(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            AddVertex(mesh, normal * radius, normal, static_cast<float>(segment) / static_cast<float>(segments),
                      static_cast<float>(ring) / static_cast<float>(rings));
        }
    }
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (uint32_t ring = 0; ring < static_cast<uint32_t>(rings); ++ring)
        for (uint32_t segment = 0; segment < static_cast<uint32_t>(segments); ++segment)
        {
            const uint32_t a = ring * row + segment;
            const uint32_t b = a + row;
            mesh.indices.insert(mesh.indices.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    return mesh;
}

ModelMaterialDesc ColorEffect(const glm::vec4& diffuse)
{
    ModelMaterialDesc description;
    for (ModelMaterialParam& param : description.params)
        param.kind = ModelMaterialParam::ColorOrValue;
    description.params[ModelMaterialDesc::Diffuse].color = diffuse;
    return description;
}

std::string SceneDocument(const std::vector<Node>& nodes)
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA version=\"1.4.1\">\n";
    out << "<library_visual_scenes>\n<visual_scene id=\"Scene\">\n";
    for (const Node& node : nodes)
        WriteNode(out, node, 1);
    out << "</visual_scene>\n</library_visual_scenes>\n";
    out << "<scene><instance_visual_scene url=\"#Scene\"/></scene>\n</COLLADA>\n";
    return out.str();
}

void Write(const Model& model, TQ::FileHandle& file)
{
    TQSerialisation::WriteInt(file, static_cast<int32_t>(model.images.size()));
    for (const auto& [key, value] : model.images)
    {
        WriteString(file, key);
        WriteString(file, value);
    }
    TQSerialisation::WriteInt(file, static_cast<int32_t>(model.effects.size()));
    for (const auto& [id, description] : model.effects)
    {
        WriteString(file, id);
        WriteMaterial(file, description);
    }
    TQSerialisation::WriteInt(file, static_cast<int32_t>(model.materialEffects.size()));
    for (const auto& [material, effect] : model.materialEffects)
    {
        WriteString(file, material);
        WriteString(file, effect);
    }
    TQSerialisation::WriteInt(file, static_cast<int32_t>(model.geometries.size()));
    for (const auto& [id, parts] : model.geometries)
    {
        WriteString(file, id);
        TQSerialisation::WriteInt(file, static_cast<int32_t>(parts.size()));
        for (const GeometryPart& part : parts)
        {
            WriteMesh(file, part.mesh);
            WriteString(file, part.materialSymbol);
        }
    }
    WriteString(file, model.scene);
}

bool WriteFile(const Model& model, const std::string& path)
{
    auto disk = std::make_shared<TQ::DiskFile>(path, TQ::IFile::FILE_WRITE);
    if (!disk->Valid())
        return false;
    TQ::FileHandle file(disk, path);
    Write(model, file);
    file.Flush();
    return true;
}
} // namespace ModelFile
