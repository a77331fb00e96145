#include "SkeletonStoreFixture.h"

#include "support/FileText.h"
#include "support/LogCapture.h"

#include <boost/filesystem/operations.hpp>

using Access = SWCManagerTestAccess;
using ZvTest::SkeletonStoreFixture;
using ZvTest::WriteFile;

namespace
{
// One neuron as the public archive serves it, with the members the import does
// not use left in.
const char* const kNeuron = R"({
  "comment": "Downloaded 2026/01/05",
  "neurons": [
    {
      "idString": "AA0001",
      "DOI": "10.25378/janelia.0000000",
      "sample": {"date": "2017-10-31T00:00:00.000Z", "strain": "Sim1-Cre"},
      "label": {"virus": "PHP-eB-Syn-iCre", "fluorophore": "Immunolabeled with anti-GFP"},
      "annotationSpace": {"version": 3, "description": "Annotation Space: CCFv3.0 Axes> X: Anterior-Posterior; Y: Inferior-Superior; Z:Left-Right"},
      "soma": {"x": 6000.5, "y": 4100.0, "z": 6900.25, "allenId": 1098},
      "axon": [
        {"sampleNumber": 1, "structureIdentifier": 1, "x": 6000.5, "y": 4100.0, "z": 6900.25, "radius": 1.0, "parentNumber": -1, "allenId": 1098},
        {"sampleNumber": 2, "structureIdentifier": 2, "x": 6010.5, "y": 4101.0, "z": 6901.0, "radius": 1.0, "parentNumber": 1, "allenId": 1098},
        {"sampleNumber": 3, "structureIdentifier": 2, "x": 6020.0, "y": 4102.0, "z": 6902.0, "radius": 1.0, "parentNumber": 2, "allenId": null}
      ],
      "dendrite": [
        {"sampleNumber": 1, "structureIdentifier": 1, "x": 6000.5, "y": 4100.0, "z": 6900.25, "radius": 1.0, "parentNumber": -1, "allenId": 1098},
        {"sampleNumber": 2, "structureIdentifier": 3, "x": 5990.0, "y": 4090.0, "z": 6890.0, "radius": 1.0, "parentNumber": 1, "allenId": 1098}
      ]
    }
  ]
})";

std::vector<int64_t> Ids(const SWCManager& store)
{
    std::vector<int64_t> ids;
    for (const SWCP::Vertex& vertex : Access::Graph(store).vertices)
        ids.push_back(vertex.id);
    return ids;
}
} // namespace

TEST(SWCManagerNeuronFile, NeuronsBecomeTheSkeletonOnShow)
{
    SkeletonStoreFixture f;
    f.PutVertex(40, 0, 0, 0, 1);
    f.Load();
    const auto before = f.Snapshot();
    const auto file = f.dir / "AA0001.json";
    WriteFile(file, kNeuron);
    ASSERT_TRUE(f.store.ImportDragAndDroppedMouseLightJSON(file.string()));

    // Axon 1-3, dendrite raised by the three axon samples, soma after all five.
    EXPECT_EQ(Ids(f.store), (std::vector<int64_t>{1, 2, 3, 4, 5, 8}));
    const auto& vertices = Access::Graph(f.store).vertices;
    const std::vector<float> radii{10, 10, 10, 14, 14, 22};
    const std::vector<int32_t> types{1, 2, 2, 1, 3, 1};
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        EXPECT_FLOAT_EQ(vertices[i].radius, radii[i]) << i;
        EXPECT_EQ(vertices[i].type, types[i]) << i;
    }
    EXPECT_DOUBLE_EQ(vertices[1].x, 110.5);
    EXPECT_DOUBLE_EQ(vertices[1].y, 101.0);
    EXPECT_DOUBLE_EQ(vertices[1].z, 101.0);
    EXPECT_DOUBLE_EQ(vertices[5].z, 100.25);
    ASSERT_EQ(Access::Graph(f.store).edges.size(), 3u);
    EXPECT_EQ(Access::Graph(f.store).edges[2].idParent, 4);
    EXPECT_EQ(Access::Graph(f.store).edges[2].idChild, 5);
    // Indexes and components follow; the database is not written.
    EXPECT_EQ(Access::VertexIndex(f.store).at(8), 5);
    EXPECT_EQ(Access::EdgePairs(f.store).size(), 3u);
    EXPECT_EQ(f.ComponentOf(1), f.ComponentOf(3));
    EXPECT_NE(f.ComponentOf(1), f.ComponentOf(8));
    EXPECT_EQ(f.Snapshot(), before);
}

TEST(SWCManagerNeuronFile, BadDocumentsKeepTheSkeletonAndBadSamplesAreSkipped)
{
    SkeletonStoreFixture f;
    f.PutVertex(40, 0, 0, 0, 1);
    f.Load();
    ZvTest::LogCapture log;

    const auto file = f.dir / "neuron.json";
    for (const char* text : {R"({"neurons": [ {"axon": [ )", "[1, 2]", R"({"neurons": {"axon": []}})"})
    {
        WriteFile(file, text);
        EXPECT_FALSE(f.store.ImportDragAndDroppedMouseLightJSON(file.string())) << text;
        EXPECT_EQ(Ids(f.store), (std::vector<int64_t>{40})) << text;
        EXPECT_EQ(Access::VertexIndex(f.store).size(), 1u) << text;
    }
    EXPECT_FALSE(f.store.ImportDragAndDroppedMouseLightJSON((f.dir / "missing.json").string()));
    EXPECT_EQ(Ids(f.store), (std::vector<int64_t>{40}));

    // A string coordinate, a missing parent and a soma without position are passed over.
    WriteFile(file, R"({"neurons": [ {"axon": [
        {"sampleNumber": 1, "structureIdentifier": 2, "x": 5900, "y": 4000, "z": 6800, "parentNumber": -1},
        {"sampleNumber": 2, "structureIdentifier": 2, "x": "5901", "y": 4000, "z": 6800, "parentNumber": 1},
        {"sampleNumber": 3, "structureIdentifier": 2, "x": 5902, "y": 4000, "z": 6800}],
      "soma": {"x": 1}}, 7 ]})");
    ASSERT_TRUE(f.store.ImportDragAndDroppedMouseLightJSON(file.string()));
    EXPECT_EQ(Ids(f.store), (std::vector<int64_t>{1}));
    EXPECT_NE(log.Text().find("sample"), std::string::npos);

    // A document without neurons shows no skeleton.
    WriteFile(file, R"({"comment": "empty"})");
    ASSERT_TRUE(f.store.ImportDragAndDroppedMouseLightJSON(file.string()));
    EXPECT_TRUE(Ids(f.store).empty());
    EXPECT_TRUE(Access::VertexIndex(f.store).empty());
    EXPECT_TRUE(Access::Members(f.store).empty());
}

TEST(SWCManagerVoltages, SeriesAreReadPerVertexAndMerged)
{
    SkeletonStoreFixture f;
    const std::string saved = ConfigManager::GetStringVariable(SWCManager::kVoltageFolderSetting);
    ZvTest::LogCapture log;

    // No such folder: no data.
    ConfigManager::SetStringVariable(SWCManager::kVoltageFolderSetting, (f.dir / "none").string());
    f.store.ImportVoltageData();
    EXPECT_FALSE(Access::HasVoltageData(f.store));
    EXPECT_TRUE(Access::VoltageSeries(f.store).empty());

    const auto folder = f.dir / "voltages";
    boost::filesystem::create_directories(folder);
    WriteFile(folder / "3.txt", "-65.5\n-60\n");
    WriteFile(folder / "7.txt", "-70.25\r\nabc\n12.5");
    WriteFile(folder / "x.txt", "1\n");
    ConfigManager::SetStringVariable(SWCManager::kVoltageFolderSetting, folder.string());
    f.store.ImportVoltageData();
    ASSERT_TRUE(Access::HasVoltageData(f.store));
    auto series = Access::VoltageSeries(f.store);
    ASSERT_EQ(series.size(), 3u);
    EXPECT_EQ(series[0], (std::map<int32_t, float>{{3, -65.5f}, {7, -70.25f}}));
    EXPECT_EQ(series[1], (std::map<int32_t, float>{{3, -60.0f}}));
    EXPECT_EQ(series[2], (std::map<int32_t, float>{{7, 12.5f}}));
    EXPECT_FLOAT_EQ(Access::VoltageMin(f.store), -70.25f);
    EXPECT_FLOAT_EQ(Access::VoltageMax(f.store), 12.5f);
    EXPECT_NE(log.Text().find("x.txt"), std::string::npos);
    EXPECT_NE(log.Text().find("Line 2"), std::string::npos);

    // A second import merges into the first.
    boost::filesystem::remove_all(folder);
    boost::filesystem::create_directories(folder);
    WriteFile(folder / "5.dat", "1\n");
    f.store.ImportVoltageData();
    series = Access::VoltageSeries(f.store);
    EXPECT_EQ(series[0], (std::map<int32_t, float>{{3, -65.5f}, {5, 1.0f}, {7, -70.25f}}));
    EXPECT_EQ(series.size(), 3u);
    EXPECT_FLOAT_EQ(Access::VoltageMin(f.store), 1.0f);

    ConfigManager::SetStringVariable(SWCManager::kVoltageFolderSetting, saved);
}
