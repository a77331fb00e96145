#include "foundation/objloader/ObjLoader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
std::vector<ObjMaterial> ReadMtl(const std::string& text, ObjMaterialMap& map)
{
    std::vector<ObjMaterial> materials;
    std::istringstream stream(text);
    ObjLoader::ReadMtlStream(map, materials, stream);
    return materials;
}

TEST(MtlReader, EveryStatementSetsItsField)
{
    const std::string text = "# library\n"
                             "newmtl  shiny\r\n"
                             "Ka 0.5\n"
                             "Kd 0.1 0.2 0.3\n"
                             "\tKs 1 1 1\n"
                             "Kt 0.25 0.5 0.75\n"
                             "Ke 2 3 4\n"
                             "Ns 96.5\n"
                             "Ni 1.45\n"
                             "illum 2\n"
                             "Tr 0.25\n"
                             "map_Ka amb.png\n"
                             "map_Kd -s 1 1 1 -o 0 0 diffuse map.png \n"
                             "map_Ks  spec.png\n"
                             "map_Ns gloss.png\n"
                             "bump first.png\n"
                             "map_bump -bm 0.5 second.png\n"
                             "disp height.png\n"
                             "map_d alpha.png\n"
                             "refl -type sphere sky.png\n"
                             "refl -type cube_top ignored.png\n"
                             "sharpness\t60\n"
                             "Pr 0.5\tx\n"
                             "lonely\n"
                             "Ka\n";
    ObjMaterialMap map;
    const std::vector<ObjMaterial> materials = ReadMtl(text, map);
    ASSERT_EQ(materials.size(), 1u);
    const ObjMaterial& m = materials[0];
    EXPECT_EQ(m.name, "shiny");
    EXPECT_EQ(m.ambient, (std::array<float, 3>{0.5f, 0, 0}));
    EXPECT_EQ(m.diffuse, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(m.specular, (std::array<float, 3>{1, 1, 1}));
    EXPECT_EQ(m.transmittance, (std::array<float, 3>{0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(m.emission, (std::array<float, 3>{2, 3, 4}));
    EXPECT_FLOAT_EQ(m.shininess, 96.5f);
    EXPECT_FLOAT_EQ(m.ior, 1.45f);
    EXPECT_EQ(m.illum, 2);
    EXPECT_FLOAT_EQ(m.dissolve, 0.75f);
    EXPECT_EQ(m.ambient_map, "amb.png");
    EXPECT_EQ(m.diffuse_map, "-s 1 1 1 -o 0 0 diffuse map.png ");
    EXPECT_EQ(m.specular_map, " spec.png");
    EXPECT_EQ(m.specular_highlight_map, "gloss.png");
    EXPECT_EQ(m.bump_map, "-bm 0.5 second.png");
    EXPECT_EQ(m.displacement_map, "height.png");
    EXPECT_EQ(m.alpha_map, "alpha.png");
    EXPECT_EQ(m.extra_parameters, (std::map<std::string, std::string>{
                                      {"refl", "-type sphere sky.png"}, {"sharpness", "60"}, {"Pr", "0.5\tx"}}));
    EXPECT_EQ(map, (ObjMaterialMap{{"shiny", 0}}));

    // "d" and "Tr" both set the dissolve; the later statement holds.
    ObjMaterialMap other;
    EXPECT_FLOAT_EQ(ReadMtl("newmtl a\nTr 0.25\nd 0.4\n", other)[0].dissolve, 0.4f);
    EXPECT_FLOAT_EQ(ReadMtl("newmtl a\nd 0.4\nTr 0.25\n", other)[0].dissolve, 0.75f);
    EXPECT_EQ(ReadMtl("newmtl a\nmap_bump one.png\nbump two.png\n", other)[0].bump_map, "two.png");
}

TEST(MtlReader, MaterialsAndTheirIndices)
{
    ObjMaterialMap map{{"old", 7}};
    std::vector<ObjMaterial> materials(2); // indices count on from here
    std::istringstream text("Kd 1 0 0\n"          // a nameless material that is not kept
                            "newmtl red\nKd 1 0 0\n"
                            "newmtl green\nKd 0 1 0\n"
                            "newmtl red\nKd 0 0 1\n" // appended again; the name keeps its index
                            "newmtl old\n");
    ObjLoader::ReadMtlStream(map, materials, text);
    ASSERT_EQ(materials.size(), 6u);
    EXPECT_EQ(materials[2].name, "red");
    EXPECT_EQ(materials[2].diffuse, (std::array<float, 3>{1, 0, 0}));
    EXPECT_EQ(materials[4].name, "red");
    EXPECT_EQ(materials[4].diffuse, (std::array<float, 3>{0, 0, 1}));
    EXPECT_EQ(materials[5].name, "old");
    EXPECT_EQ(map, (ObjMaterialMap{{"old", 7}, {"red", 2}, {"green", 3}}));

    // Without "newmtl" the statements go into one material with the empty name;
    // empty text still gives one material with the defaults.
    ObjMaterialMap nameless;
    const std::vector<ObjMaterial> one = ReadMtl("Kd 0.5 0.5 0.5\nNs 10\n", nameless);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].name, "");
    EXPECT_EQ(one[0].diffuse, (std::array<float, 3>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(nameless, (ObjMaterialMap{{"", 0}}));

    ObjMaterialMap empty;
    const std::vector<ObjMaterial> defaults = ReadMtl("", empty);
    ASSERT_EQ(defaults.size(), 1u);
    ObjMaterial reset;
    reset.name = "x";
    reset.shininess = 3.0f;
    reset.extra_parameters["a"] = "b";
    reset.Reset();
    for (const ObjMaterial& m : {defaults[0], reset})
    {
        EXPECT_EQ(m.name, "");
        EXPECT_EQ(m.ambient, (std::array<float, 3>{0, 0, 0}));
        EXPECT_EQ(m.shininess, 1.0f);
        EXPECT_EQ(m.ior, 1.0f);
        EXPECT_EQ(m.dissolve, 1.0f);
        EXPECT_EQ(m.illum, 0);
        EXPECT_TRUE(m.diffuse_map.empty());
        EXPECT_TRUE(m.extra_parameters.empty());
    }
}

TEST(MtlReader, ReadsALongLineWhole)
{
    ObjMaterialMap map;
    std::vector<ObjMaterial> materials;
    std::istringstream text("newmtl a\nKd 1 1 1\nnewmtl b\nKs 0.5 0.25 1" + std::string(9000, ' ') +
                            "\nnewmtl c\n");
    ObjLoader::ReadMtlStream(map, materials, text);
    ASSERT_EQ(materials.size(), 3u);
    EXPECT_EQ(materials[1].name, "b");
    EXPECT_EQ(materials[1].specular, (std::array<float, 3>{0.5f, 0.25f, 1}));
    EXPECT_EQ(materials[2].name, "c");
}
} // namespace
