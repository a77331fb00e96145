#include "foundation/objloader/ObjLoader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Material libraries by name, kept in memory; records every call.
class MemorySource : public ObjMaterialSource
{
public:
    bool Read(const std::string& name, std::vector<ObjMaterial>& materials, ObjMaterialMap& materialMap,
              std::string& err) override
    {
        calls.push_back(name);
        err = "read " + name + ";";
        if (name == failing)
            return false;
        std::istringstream text(libraries[name]);
        ObjLoader::ReadMtlStream(materialMap, materials, text);
        return true;
    }

    std::map<std::string, std::string> libraries;
    std::string failing;
    std::vector<std::string> calls;
};

struct Result
{
    bool ok = false;
    std::vector<ObjShape> shapes;
    std::vector<ObjMaterial> materials;
    std::string err;
};

// Without a source of its own a read finds the library "m.mtl" with four materials.
Result Read(const std::string& text, bool triangulate = true, MemorySource* source = nullptr)
{
    MemorySource standard;
    standard.libraries["m.mtl"] = "newmtl x\nnewmtl y\nnewmtl other\nnewmtl m\n";
    Result result;
    std::istringstream stream(text);
    result.ok = ObjLoader::ReadObjStream(result.shapes, result.materials, result.err, stream,
                                         source ? *source : standard, triangulate);
    return result;
}

const char* s_square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

TEST(ObjReader, FacesFanOutOrStayWhole)
{
    const std::string text = std::string(s_square) + "f 1 2 3 4\n";
    Result fan = Read(text, true);
    ASSERT_TRUE(fan.ok);
    ASSERT_EQ(fan.shapes.size(), 1u);
    EXPECT_EQ(fan.shapes[0].name, "");
    const ObjMesh& mesh = fan.shapes[0].mesh;
    EXPECT_EQ(mesh.positions, (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(mesh.face_sizes, (std::vector<uint8_t>{3, 3}));
    EXPECT_EQ(mesh.face_materials, (std::vector<int32_t>{-1, -1}));
    EXPECT_TRUE(mesh.colors.empty());
    EXPECT_TRUE(mesh.normals.empty());
    EXPECT_TRUE(mesh.texcoords.empty());

    Result whole = Read(text, false);
    ASSERT_EQ(whole.shapes.size(), 1u);
    EXPECT_EQ(whole.shapes[0].mesh.indices, (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(whole.shapes[0].mesh.face_sizes, (std::vector<uint8_t>{4}));

    // A face of two corners adds nothing when triangulating, but its shape is kept.
    Result line = Read(std::string(s_square) + "f 1 2\n");
    ASSERT_TRUE(line.ok);
    ASSERT_EQ(line.shapes.size(), 1u);
    EXPECT_TRUE(line.shapes[0].mesh.indices.empty());
    EXPECT_TRUE(line.shapes[0].mesh.positions.empty());

    // Without triangulation the corner count is kept modulo 256.
    std::string big = std::string(s_square) + "f";
    for (int i = 0; i < 258; ++i)
        big += " " + std::to_string(1 + i % 4);
    Result many = Read(big + "\n", false);
    ASSERT_EQ(many.shapes.size(), 1u);
    EXPECT_EQ(many.shapes[0].mesh.face_sizes, (std::vector<uint8_t>{2}));
    EXPECT_EQ(many.shapes[0].mesh.indices.size(), 258u);
}

TEST(ObjReader, VertexColours)
{
    struct Case
    {
        const char* rest; // after "v 1 2 3"
        std::vector<uint8_t> color;
    };
    const Case cases[] = {
        {" 255 0 128", {255, 0, 128}},
        {" 1 0 0", {1, 0, 0}},
        {" 1.0 0.5 0", {255, 127, 0}},
        {" 300 -1 0", {44, 255, 0}},
        {" 1.0", {}},
        {" 1.000000", {255, 0, 0}},
        {"      ", {0, 0, 0}},
        {" # comment", {0, 0, 0}},
        {" 99999999999 0 0", {255, 0, 0}},
        {" 1e30 -1e30 0.5", {255, 0, 127}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rest);
        Result result = Read(std::string("v 1 2 3") + c.rest + "\nf 1 1 1\n");
        ASSERT_TRUE(result.ok);
        ASSERT_EQ(result.shapes.size(), 1u);
        EXPECT_EQ(result.shapes[0].mesh.positions, (std::vector<float>{1, 2, 3}));
        EXPECT_EQ(result.shapes[0].mesh.colors, c.color);
    }

    // Colours only when every vertex line carried one.
    Result partial = Read("v 0 0 0 255 0 0\nv 1 0 0\nv 0 1 0 0 255 0\nf 1 2 3\n");
    ASSERT_EQ(partial.shapes.size(), 1u);
    EXPECT_TRUE(partial.shapes[0].mesh.colors.empty());

    Result all = Read("v 0 0 0 255 0 0\nv 1 0 0 0 255 0\nv 0 1 0 0 0 255\nf 3 2 1\n");
    ASSERT_EQ(all.shapes.size(), 1u);
    EXPECT_EQ(all.shapes[0].mesh.colors, (std::vector<uint8_t>{0, 0, 255, 0, 255, 0, 255, 0, 0}));
}

TEST(ObjReader, CornerIndicesNormalsAndTexcoords)
{
    // Relative corners count the vertices read before the face; 0 names vertex 0.
    Result relative = Read(std::string(s_square) + "f -1 -2 -3\nf 0 1 2\n", false);
    ASSERT_EQ(relative.shapes.size(), 1u);
    const ObjMesh& r = relative.shapes[0].mesh;
    EXPECT_EQ(r.positions, (std::vector<float>{0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r.indices, (std::vector<uint32_t>{0, 1, 2, 3, 3, 2}));

    // A face may name vertices that follow it, up to the next flush; relative
    // corners see only the vertices before the face.
    Result ahead = Read("v 0 0 0\nf 1 2 -1\nv 5 5 5\n", false);
    ASSERT_TRUE(ahead.ok) << ahead.err;
    ASSERT_EQ(ahead.shapes.size(), 1u);
    EXPECT_EQ(ahead.shapes[0].mesh.positions, (std::vector<float>{0, 0, 0, 5, 5, 5}));
    EXPECT_EQ(ahead.shapes[0].mesh.indices, (std::vector<uint32_t>{0, 1, 0}));

    const std::string data = std::string(s_square) +
                             "vt 0.5 0.25 9\nvt 1 1\n"
                             "vn 0 0 1\nvn 0 1 0\n";
    Result forms = Read(data + "f 1/1 2//2 3/2/1 4\n", false);
    ASSERT_EQ(forms.shapes.size(), 1u);
    const ObjMesh& m = forms.shapes[0].mesh;
    EXPECT_EQ(m.texcoords, (std::vector<float>{0.5f, 0.25f, 0, 0, 1, 1, 0, 0}));
    EXPECT_EQ(m.normals, (std::vector<float>{0, 1, 0, 0, 0, 1}));

    // Texture and normal indices beyond what the file gives: the normal is left
    // out, the texture coordinate becomes (0, 0).
    Result beyond = Read(data + "f 1/9/9 2/2/2 3\n", false);
    ASSERT_EQ(beyond.shapes.size(), 1u);
    EXPECT_EQ(beyond.shapes[0].mesh.texcoords, (std::vector<float>{0, 0, 1, 1, 0, 0}));
    EXPECT_EQ(beyond.shapes[0].mesh.normals, (std::vector<float>{0, 1, 0}));
}

TEST(ObjReader, VerticesAreSharedWithinOneRunOfFaces)
{
    MemorySource source;
    source.libraries["lib.mtl"] = "newmtl red\nnewmtl blue\n";
    const std::string text = std::string("mtllib lib.mtl\n") + s_square +
                             "usemtl red\nf 1 2 3\nf 1 3 4\n"
                             "usemtl blue\nf 1 2 3\n"
                             "usemtl blue\nf 3 4 1\n"
                             "usemtl nothing\nf 1 2 4\n";
    Result result = Read(text, true, &source);
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.shapes.size(), 1u);
    const ObjMesh& mesh = result.shapes[0].mesh;
    // Run 1 shares vertices 1 and 3; run 2 (two faces, one unchanged usemtl between)
    // makes them anew; the unknown material is -1.
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 6, 7, 4, 8, 9, 10}));
    EXPECT_EQ(mesh.face_materials, (std::vector<int32_t>{0, 0, 1, 1, -1}));
    EXPECT_EQ(mesh.positions.size(), 11u * 3);
    EXPECT_EQ(result.materials.size(), 2u);
    EXPECT_EQ(result.err, "read lib.mtl;");
}

TEST(ObjReader, GroupsAndObjectsMakeShapes)
{
    const std::string text = std::string("mtllib m.mtl\n") + s_square +
                             "g\nf 1 2 3\n"                 // the single word "g": empty name
                             "g first second\nf 1 2 3\n"    // the first name counts
                             "g empty\ng\t\nusemtl x\n"     // nothing between: nothing emitted
                             "o thing\nf 2 3 4\nusemtl y\n" // flushed by the material change
                             "g last\n";
    Result result = Read(text);
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.shapes.size(), 3u);
    EXPECT_EQ(result.shapes[0].name, "");
    EXPECT_EQ(result.shapes[1].name, "first");
    EXPECT_EQ(result.shapes[2].name, "thing");
    EXPECT_EQ(result.shapes[2].mesh.positions, (std::vector<float>{1, 0, 0, 1, 1, 0, 0, 1, 0}));
    // The material stays across groups.
    for (const ObjShape& shape : result.shapes)
        EXPECT_EQ(shape.mesh.indices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(result.shapes[2].mesh.face_materials, (std::vector<int32_t>{0}));
}

TEST(ObjReader, TagsGoWithTheFacesAfterThem)
{
    const std::string text = std::string("mtllib m.mtl\n") + s_square +
                             "t crease 2/1/1 4 5 0.5 sharp\n"
                             "f 1 2 3\n"
                             "usemtl other\nf 1 3 4\n" // a second flush into the same shape
                             "g next\nt hole 1  7\nt big 2000000000/5/3 1 2.5 word\nf 2 3 4\n";
    Result result = Read(text);
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.shapes.size(), 2u);
    ASSERT_EQ(result.shapes[0].mesh.tags.size(), 1u);
    const ObjTag& crease = result.shapes[0].mesh.tags[0];
    EXPECT_EQ(crease.name, "crease");
    EXPECT_EQ(crease.ints, (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(crease.floats, (std::vector<float>{0.5f}));
    EXPECT_EQ(crease.strings, (std::vector<std::string>{"sharp"}));

    ASSERT_EQ(result.shapes[1].mesh.tags.size(), 2u);
    EXPECT_EQ(result.shapes[1].mesh.tags[0].name, "hole");
    EXPECT_EQ(result.shapes[1].mesh.tags[0].ints, (std::vector<int32_t>{7}));
    // Counts that promise more than the line holds give what is there.
    const ObjTag& big = result.shapes[1].mesh.tags[1];
    EXPECT_EQ(big.ints, (std::vector<int32_t>{1, 2, 0}));
    EXPECT_TRUE(big.floats.empty());
    EXPECT_TRUE(big.strings.empty());
}

TEST(ObjReader, LinesCommentsAndIgnoredStatements)
{
    const std::string text = "# a comment\r\n"
                             "\r\n"
                             "  \t v 1 2 3\r\n"
                             "v 4 5 6\r\n"
                             "v\t7 8 9\r\n"
                             "vp 1 2\ns 1\nl 1 2\ncstype bezier\nvertex 1 2 3\n"
                             "f 1 2 3\r\n"
                             "#f 1 1 1\n"
                             "\n"
                             "f\t1 3 2"; // last line without a line feed
    Result result = Read(text);
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.shapes.size(), 1u);
    EXPECT_EQ(result.shapes[0].mesh.positions, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(result.shapes[0].mesh.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 1}));

    // Number tokens as the shared number rules read them.
    Result numbers = Read("v 1.5e3 1e .5\nv -0.25 0 0\nf 1 2 1\n");
    ASSERT_EQ(numbers.shapes.size(), 1u);
    EXPECT_EQ(numbers.shapes[0].mesh.positions, (std::vector<float>{1500, 0, 0, -0.25f, 0, 0}));

    for (const char* empty : {"", "\n\n", "# only\n", "g a\no b\n", "v 1 2 3\n", "\x01\x02 binary\n"})
    {
        Result nothing = Read(empty);
        EXPECT_TRUE(nothing.ok);
        EXPECT_TRUE(nothing.shapes.empty());
    }
}

TEST(ObjReader, MaterialLibrariesAndTheirFailure)
{
    MemorySource source;
    source.libraries["a.mtl"] = "newmtl one\nnewmtl two\n";
    source.libraries["b.mtl"] = "newmtl three\n";
    source.failing = "bad.mtl";
    const std::string text = std::string(s_square) +
                             "mtllib a.mtl b.mtl\nmtllib b.mtl\nmtllib \n"
                             "usemtl three\nf 1 2 3\n"
                             "g kept\nf 1 2 3\n"
                             "g dropped\nf 2 3 4\n"
                             "mtllib bad.mtl\n"
                             "f 1 3 4\n";
    std::vector<ObjShape> shapes(1); // appended to
    std::vector<ObjMaterial> materials(1);
    std::string err = "before;";
    std::istringstream stream(text);
    EXPECT_FALSE(ObjLoader::ReadObjStream(shapes, materials, err, stream, source, true));
    // Only the first library of a line is read; a line without one is passed over.
    EXPECT_EQ(source.calls, (std::vector<std::string>{"a.mtl", "b.mtl", "bad.mtl"}));
    EXPECT_EQ(err, "before;read a.mtl;read b.mtl;read bad.mtl;");
    // Indices count on from what the list held.
    ASSERT_EQ(materials.size(), 4u);
    EXPECT_EQ(materials[3].name, "three");
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes[1].mesh.face_materials, (std::vector<int32_t>{3}));
    EXPECT_EQ(shapes[2].name, "kept");
}

TEST(ObjReader, FacesNamingNoVertexFailTheRead)
{
    struct Case
    {
        const char* faces;
        const char* message;
    };
    const Case cases[] = {
        {"f 1 2 5\n", "Line 8: a face corner refers to vertex 5, but 4 vertices are defined.\n"},
        {"f 1 2 2147483647\n", "Line 8: a face corner refers to vertex 2147483647, but 4 vertices are defined.\n"},
        {"f 1 2 -5\n", "Line 8: a face corner refers to a vertex before the first one.\n"},
        {"f 1 2 3\nf 1/1/1 9//1 2\nusemtl m\n", "Line 9: a face corner refers to vertex 9, but 4 vertices are defined.\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.faces);
        Result result = Read(std::string("g before\n") + s_square + "f 1 2 3\ng after\n" + c.faces + "g later\nf 1 2 3\n");
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.err, c.message);
        ASSERT_EQ(result.shapes.size(), 1u); // the shape completed before stays
        EXPECT_EQ(result.shapes[0].name, "before");
    }
}

// Lines of any length are read whole: a long comment, a long run of spaces after
// a vertex, a long face. Only a corner that names no vertex fails.
TEST(ObjReader, LongLinesAreReadWhole)
{
    const std::string comment = "# " + std::string(10000, 'c') + "\n";
    Result result = Read(std::string(s_square) + comment + "v 2 2 2" + std::string(10000, ' ') + "\nf 1 2 5\n");
    ASSERT_TRUE(result.ok) << result.err;
    ASSERT_EQ(result.shapes.size(), 1u);
    EXPECT_EQ(result.shapes[0].mesh.indices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(result.shapes[0].mesh.positions.size(), 9u);

    // A face of 3000 corners on one line of more than 10,000 characters.
    std::string fan = "f";
    for (int i = 0; i < 3000; ++i)
        fan += " " + std::to_string(1 + i % 4);
    Result wide = Read(std::string(s_square) + fan + "\n");
    ASSERT_TRUE(wide.ok) << wide.err;
    ASSERT_EQ(wide.shapes.size(), 1u);
    EXPECT_EQ(wide.shapes[0].mesh.face_sizes.size(), 2998u);

    Result broken = Read(std::string(s_square) + comment + "f 1 2 9\n");
    EXPECT_FALSE(broken.ok);
    EXPECT_EQ(broken.err, "Line 6: a face corner refers to vertex 9, but 4 vertices are defined.\n");
}
} // namespace
