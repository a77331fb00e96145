#include "foundation/objloader/ObjLoader.h"
#include "foundation/objloader/ObjLineReader.h"
#include "foundation/objloader/ObjTextScan.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <tuple>

using namespace ObjTextScan;

namespace
{
// Corners are one vertex only when all three indices agree.
struct CornerOrder
{
    bool operator()(const ObjVertexIndex& a, const ObjVertexIndex& b) const
    {
        return std::tie(a.v_idx, a.vn_idx, a.vt_idx) < std::tie(b.v_idx, b.vn_idx, b.vt_idx);
    }
};

int32_t ItemCount(size_t values, size_t perItem)
{
    return static_cast<int32_t>(std::min<size_t>(values / perItem, size_t(std::numeric_limits<int32_t>::max())));
}

// Low 8 bits of a colour value; fractions count in steps of 1/255.
uint8_t ColorByte(int32_t value)
{
    return static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFFu);
}

uint8_t ColorByte(float fraction)
{
    const float scaled = fraction * 255.0f;
    int32_t value = 0;
    if (scaled >= 2147483647.0f)
        value = std::numeric_limits<int32_t>::max();
    else if (scaled <= -2147483648.0f)
        value = std::numeric_limits<int32_t>::min();
    else
        value = static_cast<int32_t>(scaled); // toward zero
    return ColorByte(value);
}
} // namespace

struct ObjLoader::ReadState
{
    bool triangulate = true;

    // The file's vertex data in reading order.
    std::vector<float> in_positions;
    std::vector<uint8_t> in_colors;
    std::vector<float> in_normals;
    std::vector<float> in_texcoords;

    // Faces and tags since the last flush; the line of each face for messages.
    std::vector<std::vector<ObjVertexIndex>> faces;
    std::vector<size_t> faceLines;
    std::vector<ObjTag> tags;

    ObjShape shape;
    std::string name;
    int32_t material = -1;
    bool shapeHasFaces = false;

    ObjMaterialMap materialMap;
    // Vertices are shared within one flush only.
    std::map<ObjVertexIndex, uint32_t, CornerOrder> vertexMap;

    void EmitShape(std::vector<ObjShape>& shapes)
    {
        if (shapeHasFaces)
            shapes.push_back(std::move(shape));
        shape = ObjShape();
        shapeHasFaces = false;
    }
};

uint32_t ObjLoader::AddVertex(ReadState& state, const ObjVertexIndex& corner)
{
    const auto known = state.vertexMap.find(corner);
    if (known != state.vertexMap.end())
        return known->second;

    ObjMesh& mesh = state.shape.mesh;
    const size_t v = size_t(corner.v_idx); // checked by the caller
    mesh.positions.insert(mesh.positions.end(), state.in_positions.begin() + 3 * v,
                          state.in_positions.begin() + 3 * v + 3);
    if (state.in_colors.size() == state.in_positions.size())
        mesh.colors.insert(mesh.colors.end(), state.in_colors.begin() + 3 * v, state.in_colors.begin() + 3 * v + 3);
    if (corner.vn_idx >= 0 && 3 * size_t(corner.vn_idx) + 2 < state.in_normals.size())
    {
        const size_t n = size_t(corner.vn_idx);
        mesh.normals.insert(mesh.normals.end(), state.in_normals.begin() + 3 * n, state.in_normals.begin() + 3 * n + 3);
    }
    if (corner.vt_idx >= 0 && 2 * size_t(corner.vt_idx) + 1 < state.in_texcoords.size())
    {
        const size_t t = size_t(corner.vt_idx);
        mesh.texcoords.insert(mesh.texcoords.end(), state.in_texcoords.begin() + 2 * t,
                              state.in_texcoords.begin() + 2 * t + 2);
    }
    else if (!state.in_texcoords.empty())
    {
        // Keeps texcoords aligned with positions.
        mesh.texcoords.push_back(0.0f);
        mesh.texcoords.push_back(0.0f);
    }

    const uint32_t number = static_cast<uint32_t>(mesh.positions.size() / 3 - 1);
    state.vertexMap.emplace(corner, number);
    return number;
}

bool ObjLoader::FlushFaces(ReadState& state, std::string& err)
{
    if (state.faces.empty())
        return true;
    state.vertexMap.clear();
    const size_t vertexCount = state.in_positions.size() / 3;
    ObjMesh& mesh = state.shape.mesh;
    for (size_t f = 0; f < state.faces.size(); ++f)
    {
        const std::vector<ObjVertexIndex>& face = state.faces[f];
        for (const ObjVertexIndex& corner : face)
        {
            if (corner.v_idx < 0)
            {
                err += "Line " + std::to_string(state.faceLines[f]) +
                       ": a face corner refers to a vertex before the first one.\n";
                return false;
            }
            if (size_t(corner.v_idx) >= vertexCount)
            {
                err += "Line " + std::to_string(state.faceLines[f]) + ": a face corner refers to vertex " +
                       std::to_string(int64_t(corner.v_idx) + 1) + ", but " + std::to_string(vertexCount) +
                       " vertices are defined.\n";
                return false;
            }
        }
        if (state.triangulate)
        {
            // A fan around the first corner; fewer than 3 corners give nothing.
            for (size_t k = 2; k < face.size(); ++k)
            {
                mesh.indices.push_back(AddVertex(state, face[0]));
                mesh.indices.push_back(AddVertex(state, face[k - 1]));
                mesh.indices.push_back(AddVertex(state, face[k]));
                mesh.face_sizes.push_back(3);
                mesh.face_materials.push_back(state.material);
            }
        }
        else
        {
            for (const ObjVertexIndex& corner : face)
                mesh.indices.push_back(AddVertex(state, corner));
            mesh.face_sizes.push_back(static_cast<uint8_t>(face.size() & 0xFFu));
            mesh.face_materials.push_back(state.material);
        }
    }
    state.shape.name = state.name;
    // The tags given since the last flush belong to this shape's faces.
    std::move(state.tags.begin(), state.tags.end(), std::back_inserter(mesh.tags));
    state.tags.clear();
    state.shapeHasFaces = true;
    state.faces.clear();
    state.faceLines.clear();
    return true;
}

bool ObjLoader::StartShape(ReadState& state, std::vector<ObjShape>& shapes, std::string name, std::string& err)
{
    if (!FlushFaces(state, err))
        return false;
    state.EmitShape(shapes);
    state.name = std::move(name);
    return true;
}

bool ObjLoader::ReadObjStream(std::vector<ObjShape>& shapes, std::vector<ObjMaterial>& materials, std::string& err,
                              std::istream& stream, ObjMaterialSource& source, bool triangulate)
{
    ReadState state;
    state.triangulate = triangulate;
    ObjLineReader reader(stream);
    while (reader.Next())
    {
        const char* line = reader.Line();
        const char* cursor = line;

        if (IsStatement(line, "v"))
        {
            cursor = line + 2;
            for (int i = 0; i < 3; ++i)
                state.in_positions.push_back(ParseFloat(cursor));
            // A colour after the coordinates: integers 0..255, or fractions when the
            // rest holds a ".". A short rest (such as a fourth coordinate " 1.0") is not
            // one.
            if (std::strlen(cursor) > 5)
            {
                const bool fractions = std::strchr(cursor, '.') != nullptr;
                for (int i = 0; i < 3; ++i)
                    state.in_colors.push_back(fractions ? ColorByte(ParseFloat(cursor)) : ColorByte(ParseInt(cursor)));
            }
        }
        else if (IsStatement(line, "vn"))
        {
            cursor = line + 3;
            for (int i = 0; i < 3; ++i)
                state.in_normals.push_back(ParseFloat(cursor));
        }
        else if (IsStatement(line, "vt"))
        {
            cursor = line + 3;
            for (int i = 0; i < 2; ++i)
                state.in_texcoords.push_back(ParseFloat(cursor));
        }
        else if (IsStatement(line, "f"))
        {
            cursor = line + 2;
            Skip(cursor, " \t");
            const int32_t vertexCount = ItemCount(state.in_positions.size(), 3);
            const int32_t normalCount = ItemCount(state.in_normals.size(), 3);
            const int32_t texcoordCount = ItemCount(state.in_texcoords.size(), 2);
            std::vector<ObjVertexIndex> face;
            face.reserve(3);
            while (*cursor && *cursor != '\r' && *cursor != '\n')
            {
                face.push_back(ParseVertexIndex(cursor, vertexCount, normalCount, texcoordCount));
                Skip(cursor, " \t\r");
            }
            state.faces.push_back(std::move(face));
            state.faceLines.push_back(reader.LineNumber());
        }
        else if (IsStatement(line, "usemtl"))
        {
            cursor = line + 7;
            const auto found = state.materialMap.find(ParseWord(cursor));
            const int32_t material = found == state.materialMap.end() ? -1 : found->second;
            if (material != state.material)
            {
                // One run of faces ends; the shape goes on.
                if (!FlushFaces(state, err))
                    return false;
                state.material = material;
            }
        }
        else if (IsStatement(line, "mtllib"))
        {
            cursor = line + 7;
            const std::string library = ParseWord(cursor);
            if (library.empty())
                continue;
            std::string message;
            const bool read = source.Read(library, materials, state.materialMap, message);
            err += message;
            if (!read)
                return false;
        }
        else if (line[0] == 'g' && (IsBlank(line[1]) || line[1] == '\0'))
        {
            // The first name after "g"; further group names are not used.
            cursor = line + 1;
            Skip(cursor, " \t\r");
            if (!StartShape(state, shapes, ParseWord(cursor), err))
                return false;
        }
        else if (IsStatement(line, "o"))
        {
            cursor = line + 2;
            if (!StartShape(state, shapes, ParseWord(cursor), err))
                return false;
        }
        else if (IsStatement(line, "t"))
        {
            cursor = line + 2;
            ObjTag tag;
            tag.name = ParseWord(cursor);
            int32_t intCount = 0;
            int32_t floatCount = 0;
            int32_t stringCount = 0;
            ParseTagSizes(cursor, intCount, floatCount, stringCount);
            // The counts come from the file: values stop where the line does.
            for (int32_t i = 0; i < intCount; ++i)
            {
                Skip(cursor, " \t\r");
                if (!*cursor)
                    break;
                tag.ints.push_back(ReadInteger(cursor));
                SkipTo(cursor, s_indexStops);
                if (*cursor)
                    ++cursor;
            }
            for (int32_t i = 0; i < floatCount; ++i)
            {
                Skip(cursor, " \t\r");
                if (!*cursor)
                    break;
                tag.floats.push_back(ParseFloat(cursor));
                SkipTo(cursor, s_indexStops);
                if (*cursor)
                    ++cursor;
            }
            for (int32_t i = 0; i < stringCount; ++i)
            {
                Skip(cursor, " \t\r");
                if (!*cursor)
                    break;
                tag.strings.push_back(ParseWord(cursor));
                if (*cursor)
                    ++cursor;
            }
            state.tags.push_back(std::move(tag));
        }
    }

    if (reader.StoppedAtReadError())
    {
        err += "The OBJ text could not be read beyond line " + std::to_string(reader.LineNumber()) + ".\n";
        return false;
    }
    if (!FlushFaces(state, err))
        return false;
    state.EmitShape(shapes);
    return true;
}
