#include "foundation/objloader/ObjLineReader.h"
#include "foundation/objloader/ObjLoader.h"
#include "foundation/objloader/ObjTextScan.h"

#include <cstring>

using namespace ObjTextScan;

namespace
{
std::array<float, 3> ParseColor(const char* cursor)
{
    std::array<float, 3> color{};
    for (float& channel : color)
        channel = ObjLoader::ParseFloat(cursor);
    return color;
}

// The texture statements, each keeping the rest of its line verbatim.
struct TextureStatement
{
    const char* keyword;
    std::string ObjMaterial::*field;
};

const TextureStatement s_textureStatements[] = {
    {"map_Ka", &ObjMaterial::ambient_map},   {"map_Kd", &ObjMaterial::diffuse_map},
    {"map_Ks", &ObjMaterial::specular_map},  {"map_Ns", &ObjMaterial::specular_highlight_map},
    {"map_bump", &ObjMaterial::bump_map},    {"map_d", &ObjMaterial::alpha_map},
    {"bump", &ObjMaterial::bump_map},        {"disp", &ObjMaterial::displacement_map},
};
} // namespace

void ObjLoader::ReadMtlStream(ObjMaterialMap& materialMap, std::vector<ObjMaterial>& materials, std::istream& stream)
{
    ObjMaterial material;
    const auto append = [&]()
    {
        materialMap.emplace(material.name, static_cast<int32_t>(materials.size()));
        materials.push_back(material);
    };

    ObjLineReader reader(stream);
    while (reader.Next())
    {
        const char* line = reader.Line();
        const char* cursor = line;

        if (IsStatement(line, "newmtl"))
        {
            // Statements before the first "newmtl" set a nameless material that is
            // not kept.
            if (!material.name.empty())
                append();
            material.Reset();
            cursor = line + 7;
            material.name = ParseWord(cursor);
        }
        else if (IsStatement(line, "Ka"))
            material.ambient = ParseColor(line + 2);
        else if (IsStatement(line, "Kd"))
            material.diffuse = ParseColor(line + 2);
        else if (IsStatement(line, "Ks"))
            material.specular = ParseColor(line + 2);
        else if (IsStatement(line, "Kt"))
            material.transmittance = ParseColor(line + 2);
        else if (IsStatement(line, "Ni"))
        {
            cursor = line + 2;
            material.ior = ParseFloat(cursor);
        }
        else if (IsStatement(line, "Ke"))
            material.emission = ParseColor(line + 2);
        else if (IsStatement(line, "Ns"))
        {
            cursor = line + 2;
            material.shininess = ParseFloat(cursor);
        }
        else if (IsStatement(line, "illum"))
        {
            cursor = line + 6;
            material.illum = ParseInt(cursor);
        }
        else if (IsStatement(line, "d"))
        {
            cursor = line + 1;
            material.dissolve = ParseFloat(cursor);
        }
        else if (IsStatement(line, "Tr"))
        {
            cursor = line + 2;
            material.dissolve = 1.0f - ParseFloat(cursor);
        }
        else
        {
            bool texture = false;
            for (const TextureStatement& statement : s_textureStatements)
            {
                if (IsStatement(line, statement.keyword))
                {
                    material.*statement.field = line + std::strlen(statement.keyword) + 1;
                    texture = true;
                    break;
                }
            }
            if (texture)
                continue;
            // Any other statement: its keyword and the rest of its line.
            const char* separator = std::strchr(line, ' ');
            if (!separator)
                separator = std::strchr(line, '\t');
            if (separator)
                material.extra_parameters.emplace(std::string(line, separator), std::string(separator + 1));
        }
    }
    append();
}
