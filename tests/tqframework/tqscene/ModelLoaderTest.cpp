#include "ModelFileWriter.h"

#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqmaterials/MaterialFactory.h"
#include "tqframework/tqscene/Mesh.h"
#include "tqframework/tqscene/ModelLoader.h"
#include "tqframework/tqscene/ModelNumberParser.h"
#include "tqframework/tqscene/SceneNode.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

namespace
{
// Records every request and hands out instances of a program-less material.
class RecordingFactory : public TQ::IMaterialFactory
{
public:
    TQ::MaterialInstancePtr CreateMaterial(const ModelMaterialDesc& description, const std::string& name) override
    {
        requests.push_back({description, name});
        return m_material->CreateInstance(name);
    }
    std::vector<std::pair<ModelMaterialDesc, std::string>> requests;

private:
    TQ::MaterialPtr m_material = TQ::Material::Create("fake", nullptr);
};

ModelFile::MeshBlock Triangles(int32_t indexCount)
{
    ModelFile::MeshBlock mesh;
    mesh.positionOffset = 0;
    mesh.normalOffset = 12;
    for (int i = 0; i < 3; ++i)
        ModelFile::AddVertex(mesh, glm::vec3(static_cast<float>(i), 0, 0), glm::vec3(0, 0, 1), 0, 0);
    mesh.stride = ModelFile::kStride;
    mesh.indices.resize(static_cast<size_t>(indexCount));
    for (int32_t i = 0; i < indexCount; ++i)
        mesh.indices[static_cast<size_t>(i)] = static_cast<uint32_t>(i % 3);
    return mesh;
}

std::string Scene(const std::string& nodes)
{
    return "<COLLADA><library_visual_scenes><visual_scene id=\"other\"><node name=\"wrong\"/></visual_scene>"
           "<visual_scene id=\"main\">" +
           nodes + "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"##main\"/></scene></COLLADA>";
}

class ModelLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override { TQ::FileSystem::AddResourcesSearchPath(m_dir.Path().string()); }

    std::string Write(const ModelFile::Model& model, const std::string& name = "model.bdae")
    {
        EXPECT_TRUE(ModelFile::WriteFile(model, (m_dir / name).string()));
        return name;
    }

    ZvTest::TempDir m_dir;
    RecordingFactory m_factory;
};

glm::mat4 Local(SceneNode* node)
{
    return node->GetLocalMatrices().at(0);
}

void ExpectMatrixNear(const glm::mat4& actual, const glm::mat4& expected)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(actual[c][r], expected[c][r], 1e-5f) << "column " << c << " row " << r;
}
} // namespace

TEST(ModelNumberParserTest, ReadsTheNumberGrammar)
{
    struct Case
    {
        const char* text;
        float first;
        float second;
    };
    const Case cases[] = {
        {"-2.5e1 4", -25.0f, 4.0f},
        {" \t\r\n+3.25\n7E-2", 3.25f, 0.07f},
        {"3e 5", 0.0f, 5.0f},
        {".5 1 2", 0.0f, 0.0f}, // no leading digit: this and every later number is 0
        {"1e-22 2e22", 1e-22f, 2e22f}, // beyond the power table
        {"0e999 12345678901234567890123", 0.0f, 1.2345679e22f},
        {"0.1234567890123456789012345 1e40", 0.12345679f, INFINITY},
    };
    for (const Case& c : cases)
    {
        float values[2];
        ModelNumbers::ParseList(c.text, values, 2);
        EXPECT_FLOAT_EQ(values[0], c.first) << c.text;
        EXPECT_FLOAT_EQ(values[1], c.second) << c.text;
    }
}

TEST_F(ModelLoaderTest, BuildsTheNodeTreeWithNamesTransformsAndSharedMeshes)
{
    ModelFile::Model model;
    model.images["logo"] = "logo.png";
    model.effects["red-fx"] = ModelFile::ColorEffect(glm::vec4(1, 0, 0, 1));
    model.effects["red-fx"].tag = 7;
    model.materialEffects["red"] = "red-fx";
    model.geometries.push_back({"geo", {{Triangles(3), "surface"}, {Triangles(6), "unbound"}}});
    model.scene = Scene(R"(
        <node name="base">
          <instance_geometry url="#geo"><bind_material><technique_common>
            <instance_material symbol="surface" target="#wrong"/>
            <instance_material symbol="surface" target="#red"/>
          </technique_common></bind_material></instance_geometry>
          <matrix>1 0 0 5  0 1 0 6  0 0 1 7  0 0 0 1</matrix>
          <translate>100 100 100</translate>
          <node><translate>1 2 3</translate><translate>9 9 9</translate></node>
          <node>
            <instance_geometry url="geo"/>
            <rotate>0 0 0 90</rotate><scale>2 2 2</scale>
          </node>
          <node><rotate>0 0 1 90</rotate><translate>1 0 0</translate><scale>2 3 4</scale></node>
        </node>
        <node><instance_geometry url="#missing"/></node>)");
    const std::string path = Write(model);

    ModelLoader loader;
    loader.SetMaterialFactory(&m_factory);
    std::unique_ptr<SceneNode> root(loader.Load(path, false));
    ASSERT_EQ(root->GetName(), "root");
    ASSERT_EQ(root->GetChildCount(), 2);
    SceneNode* base = root->GetChild(0);
    EXPECT_EQ(base->GetName(), "base");
    EXPECT_EQ(root->GetChild(1)->GetName(), "root-1");
    EXPECT_TRUE(root->GetChild(1)->GetProxies().empty());
    ASSERT_EQ(base->GetChildCount(), 3);
    EXPECT_EQ(base->GetChild(0)->GetName(), "base-0");
    EXPECT_EQ(base->GetChild(1)->GetName(), "base-1");
    EXPECT_EQ(base->GetChild(0)->GetRoot(), root.get());
    EXPECT_EQ(loader.GetImages().at("logo"), "logo.png");

    // "matrix" is read row by row and beats translate.
    EXPECT_EQ(Local(base), glm::translate(glm::mat4(1.0f), glm::vec3(5, 6, 7)));
    // Only the first translate counts.
    EXPECT_EQ(Local(base->GetChild(0)), glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)));
    // A zero axis leaves the rotation out.
    EXPECT_EQ(Local(base->GetChild(1)), glm::scale(glm::mat4(1.0f), glm::vec3(2)));
    // T x R x S, whatever the order in the document.
    const glm::mat4 trs = glm::translate(glm::mat4(1.0f), glm::vec3(1, 0, 0)) *
                          glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1)) *
                          glm::scale(glm::mat4(1.0f), glm::vec3(2, 3, 4));
    ExpectMatrixNear(Local(base->GetChild(2)), trs);

    // Two nodes instancing one geometry share its mesh objects.
    ASSERT_EQ(base->GetProxies().size(), 2u);
    ASSERT_EQ(base->GetChild(1)->GetProxies().size(), 2u);
    EXPECT_EQ(base->GetProxies()[0].GetMesh(), base->GetChild(1)->GetProxies()[0].GetMesh());
    EXPECT_EQ(base->GetProxies()[1].GetMesh(), base->GetChild(1)->GetProxies()[1].GetMesh());

    // Only the bound symbol gets a material: the last binding of the symbol wins.
    EXPECT_NE(base->GetProxies()[0].GetMaterialInstance(), nullptr);
    EXPECT_EQ(base->GetProxies()[1].GetMaterialInstance(), nullptr);
    EXPECT_EQ(base->GetChild(1)->GetProxies()[0].GetMaterialInstance(), nullptr);
    ASSERT_EQ(m_factory.requests.size(), 1u);
    EXPECT_EQ(m_factory.requests[0].second, "surface");
    EXPECT_EQ(m_factory.requests[0].first.tag, 7);
    EXPECT_EQ(m_factory.requests[0].first.params[ModelMaterialDesc::Diffuse].color, glm::vec4(1, 0, 0, 1));
}

TEST_F(ModelLoaderTest, UnknownMaterialGivesTheDefaultDescriptionAndTheReleaseFlag)
{
    ModelFile::Model model;
    model.geometries.push_back({"geo", {{Triangles(3), "s"}}});
    model.scene = Scene(R"(<node name="n"><instance_geometry url="#geo"><bind_material><technique_common>
        <instance_material symbol="s" target="#nowhere"/></technique_common></bind_material></instance_geometry></node>)");
    ModelLoader loader;
    loader.SetMaterialFactory(&m_factory);
    std::unique_ptr<SceneNode> root(loader.Load(Write(model), true));
    EXPECT_TRUE(root->FindChild("n")->GetReleaseCpuData());
    ASSERT_EQ(m_factory.requests.size(), 1u);
    const ModelMaterialDesc& description = m_factory.requests[0].first;
    EXPECT_TRUE(description.releaseCpuData);
    for (const ModelMaterialParam& param : description.params)
    {
        EXPECT_EQ(param.kind, 0);
        EXPECT_EQ(param.color, glm::vec4(0.0f));
        EXPECT_TRUE(param.texture.empty());
    }
    EXPECT_TRUE(loader.GetEffects().empty());
}

TEST_F(ModelLoaderTest, IndexWidthSwitchesAbove65535Indices)
{
    for (int32_t count : {65535, 65536})
    {
        ModelFile::Model model;
        model.geometries.push_back({"geo", {{Triangles(count), ""}}});
        model.scene = Scene(R"(<node name="n"><instance_geometry url="#geo"/></node>)");
        ModelLoader loader;
        std::unique_ptr<SceneNode> root(loader.Load(Write(model), false));
        const auto& mesh = root->FindChild("n")->GetProxies().at(0).GetMesh();
        EXPECT_EQ(mesh->m_indicesCount, count);
        EXPECT_EQ(mesh->m_verticesCount, 3);
        EXPECT_EQ(mesh->m_stride, ModelFile::kStride);
        EXPECT_EQ(mesh->m_normalOffset, 12);
        if (count == 65535)
        {
            ASSERT_NE(mesh->m_rawShortIndices, nullptr);
            EXPECT_EQ(mesh->m_rawIntIndices, nullptr);
            EXPECT_EQ(mesh->m_rawShortIndices[count - 1], (count - 1) % 3);
        }
        else
        {
            ASSERT_NE(mesh->m_rawIntIndices, nullptr);
            EXPECT_EQ(mesh->m_rawShortIndices, nullptr);
            EXPECT_EQ(mesh->m_rawIntIndices[count - 1], static_cast<uint32_t>((count - 1) % 3));
        }
        float x = 0.0f;
        std::memcpy(&x, mesh->m_rawVertices + 2 * ModelFile::kStride, 4);
        EXPECT_EQ(x, 2.0f);
    }
}

TEST_F(ModelLoaderTest, LaterFilesReplaceEarlierIdsInOneLoader)
{
    ModelFile::Model first;
    first.geometries.push_back({"geo", {{Triangles(3), ""}}});
    first.scene = Scene(R"(<node name="n"><instance_geometry url="#geo"/></node>)");
    ModelFile::Model second = first;
    second.geometries[0].second[0].mesh = Triangles(6);
    ModelLoader loader;
    std::unique_ptr<SceneNode> a(loader.Load(Write(first, "a.bdae"), false));
    std::unique_ptr<SceneNode> b(loader.Load(Write(second, "b.bdae"), false));
    EXPECT_EQ(a->FindChild("n")->GetProxies()[0].GetMesh()->m_indicesCount, 3);
    EXPECT_EQ(b->FindChild("n")->GetProxies()[0].GetMesh()->m_indicesCount, 6);
    EXPECT_EQ(loader.GetGeometries().size(), 1u);
}

TEST_F(ModelLoaderTest, DamagedOrMissingFilesGiveAnEmptyRootAndAnError)
{
    ModelFile::Model model;
    model.images["i"] = "j";
    model.geometries.push_back({"geo", {{Triangles(300), "s"}}});
    model.scene = Scene(R"(<node name="n"><instance_geometry url="#geo"/></node>)");
    const std::string whole = Write(model);
    std::ifstream in((m_dir / whole).string(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The part's material symbol follows the mesh block.
    const size_t meshEnd = bytes.find(std::string("\x01\x00\x00\x00s", 5));
    ASSERT_NE(meshEnd, std::string::npos);

    // Cut inside the index array, inside the vertices, inside the scene string, and
    // a count that claims more entries than the file holds.
    std::string hugeCount = bytes;
    hugeCount[0] = '\xff';
    hugeCount[1] = '\xff';
    const std::vector<std::string> damaged = {bytes.substr(0, 60 + 300), bytes.substr(0, meshEnd - 10),
                                              bytes.substr(0, bytes.size() - 20), hugeCount};
    for (size_t i = 0; i < damaged.size(); ++i)
    {
        const std::string name = "damaged" + std::to_string(i) + ".bdae";
        std::ofstream((m_dir / name).string(), std::ios::binary) << damaged[i];
        ZvTest::LogCapture log;
        ModelLoader loader;
        std::unique_ptr<SceneNode> root(loader.Load(name, false));
        EXPECT_EQ(root->GetChildCount(), 0) << name;
        EXPECT_TRUE(log.Contains("is damaged")) << name;
    }

    ZvTest::LogCapture log;
    ModelLoader loader;
    std::unique_ptr<SceneNode> root(loader.Load("nothing/here.bdae", false));
    EXPECT_EQ(root->GetChildCount(), 0);
    EXPECT_TRUE(log.Contains("nothing/here.bdae"));
}

TEST_F(ModelLoaderTest, TheEngineSphereModelHasItsSphereNode)
{
    const boost::filesystem::path assets = boost::filesystem::path(ZV_ASSETS_DIR);
    boost::filesystem::copy_file(assets / "models/FlipMenu/Sphere.bdae", m_dir / "Sphere.bdae");
    ModelLoader loader;
    loader.SetMaterialFactory(&m_factory);
    std::unique_ptr<SceneNode> root(loader.Load("Sphere.bdae", true));
    SceneNode* sphere = root->FindChild("Sphere");
    ASSERT_NE(sphere, nullptr);
    ASSERT_EQ(sphere->GetProxies().size(), 1u);
    EXPECT_NE(sphere->GetProxies()[0].GetMaterialInstance(), nullptr);
    EXPECT_GT(sphere->GetProxies()[0].GetMesh()->m_indicesCount, 0);
}
