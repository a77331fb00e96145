#include "foundation/voxels/projectaccess/ProjectBlockAccess.h"
#include "misc/SHA256.h"
#include "projectfileio/Project.h"
#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <leveldb/options.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace ProjectIO;

namespace
{
// An implementation that serves one synthetic root block after a few polls and
// records what the handle asks of it.
class FakeImplementation final : public ProjectImplInterface
{
public:
    FakeImplementation(const boost::filesystem::path& folder, int* destroyed) : m_destroyed(destroyed)
    {
        m_dbAccessor.SetPath(folder);
        leveldb::Options options;
        options.create_if_missing = true;
        EXPECT_TRUE(InitDB(options));
    }
    ~FakeImplementation() override { ++*m_destroyed; }

    void InitMemoryReservation() override {}
    void Init(DataType, Channels, glm::ivec3, int, int) override {}
    void Terminate() override { ++terminated; }
    void Wait() override {}
    bool AddBlock(Raster, int, int, MemoryReservation, bool) override { return false; }
    Raster GetBlock(int frame, int path, bool request, std::function<bool()> stillWanted) override
    {
        requests.push_back({frame, path, request});
        EXPECT_TRUE(stillWanted());
        if (++polls < pollsBeforeReady || blockSize == glm::ivec3(0))
            return Raster();
        Raster root = Raster::ConstructEmpty(Raster::R8, blockSize);
        root.GetData()[0] = 42;
        return root;
    }
    Raster GetBlockSynchronous(int, int, MemoryReservation, bool) override { return Raster(); }
    void FinalizeConversion() override { ++finalized; }
    bool FreeBlock() override { return false; }
    void UpdateCacheSize() override {}
    ProjectStatus GetStatus() const override { return status; }
    MemoryReserver GetReserver() override { return MemoryReserver(); }
    int GetFrameCount() const override { return 1; }
    int GetPyramidHeight() const override { return 2; }
    int GetTreeK() const override { return 8; }
    glm::ivec3 GetBlockSize() override { return blockSize; }
    Channels GetChannelCount() const override { return SingleChannel; }
    DataType GetDataType() const override { return UINT8; }
    boost::filesystem::path GetPathToZvgFile() override { return "p.zvg"; }
    uint64_t GetCacheSize() override { return 0; }
    void SetMinCacheSize(uint64_t) override {}
    void SetMaxCacheSize(uint64_t) override {}
    uint64_t GetMaxCacheSize() override { return 0; }
    glm::mat4 GetSWCTransform() override { return glm::mat4(1.0f); }
    glm::vec3 GetVoxelSize() override { return {0.5f, 0.25f, 3.0f}; }
    void CreateIndex() override {}
    std::string GetProjectName() override { return "fake"; }

    struct Request
    {
        int frame, path;
        bool request;
    };
    std::vector<Request> requests;
    int polls = 0;
    int pollsBeforeReady = 3;
    int terminated = 0;
    int finalized = 0;
    ProjectStatus status = PS_VALID;
    glm::ivec3 blockSize{5, 3, 2};

private:
    int* m_destroyed;
};

struct HandleFixture
{
    ZvTest::TempDir dir;
    int destroyed = 0;
    std::shared_ptr<FakeImplementation> fake = std::make_shared<FakeImplementation>(dir / "db", &destroyed);
};
} // namespace

TEST(ProjectHandle, CopiesShareCloseTerminatesAndTheLastReleaseDestroys)
{
    HandleFixture f;
    FakeImplementation* raw = f.fake.get();
    {
        Project first(f.fake);
        f.fake->SetPointer(f.fake);
        f.fake.reset();
        EXPECT_EQ(raw->Lock().get(), raw);

        Project copy = first;
        Project moved = std::move(copy);
        EXPECT_TRUE(copy.IsEmpty());
        EXPECT_EQ(moved.GetImplementation().get(), raw);
        moved.FinilizeConversion();
        EXPECT_EQ(raw->finalized, 1);

        first.Close();
        EXPECT_TRUE(first.IsEmpty());
        EXPECT_EQ(raw->terminated, 1);
        // The other copy keeps the terminated implementation alive.
        EXPECT_EQ(f.destroyed, 0);
        EXPECT_EQ(moved.GetProjectName(), "fake");
    }
    // Destroying the last handle without Close destroys it; Close is not called.
    EXPECT_EQ(f.destroyed, 1);
}

TEST(ProjectHandle, DestroyingWithoutCloseDoesNotTerminate)
{
    HandleFixture f;
    FakeImplementation* raw = f.fake.get();
    {
        Project handle(f.fake);
        Project other = handle;
    }
    EXPECT_EQ(raw->terminated, 0);
    f.fake.reset();
    EXPECT_EQ(f.destroyed, 1);
}

TEST(ProjectHandle, CreateBlockHashWaitsForTheRootBlock)
{
    HandleFixture f;
    Project project(f.fake);
    project.CreateBlockHash();

    ASSERT_EQ(f.fake->requests.size(), 3u);
    EXPECT_TRUE(f.fake->requests[0].request);
    for (size_t i = 1; i < f.fake->requests.size(); ++i)
    {
        EXPECT_FALSE(f.fake->requests[i].request);
        EXPECT_EQ(f.fake->requests[i].path, 0);
        EXPECT_EQ(f.fake->requests[i].frame, 0);
    }
    // Rows of five 8-bit voxels are padded to eight bytes: 8 x 3 x 2 bytes.
    std::string expected(48, '\0');
    expected[0] = 42;
    EXPECT_EQ(project.GetBlockHash(), sha256(expected));
    EXPECT_EQ(project.GetBlockHash().size(), 64u);
}

TEST(ProjectHandle, CreateBlockHashStoresNothingWithoutABlockOrAReadableProject)
{
    {
        HandleFixture f;
        f.fake->blockSize = glm::ivec3(0);
        Project project(f.fake);
        project.CreateBlockHash();
        EXPECT_TRUE(f.fake->requests.empty());
        EXPECT_EQ(project.GetBlockHash(), "");
    }
    {
        HandleFixture f;
        f.fake->status = PS_INVALID;
        f.fake->pollsBeforeReady = 1 << 30;
        ZvTest::LogCapture log;
        Project project(f.fake);
        project.CreateBlockHash();
        EXPECT_EQ(project.GetBlockHash(), "");
        EXPECT_TRUE(log.Contains("no block hash was stored")) << log.Text();
    }
}

TEST(ProjectHandle, VoxelUnitSizeAndCreationTime)
{
    HandleFixture f;
    Project project(f.fake);
    DBAccessor db = project.GetDBAccessor();

    EXPECT_EQ(project.GetVoxelUnit(), "??");
    const std::vector<std::pair<std::string, std::string>> units = {
        {"\xB5m", "\xCE\xBCm"}, {"\xCE\xBCm", "\xCE\xBCm"}, {"nm", "nm"}, {"\xB5", "\xB5"}};
    for (const auto& [stored, read] : units)
    {
        project.SetVoxelUnit(stored);
        EXPECT_EQ(db.ReadString("voxelUnit", ""), stored);
        EXPECT_EQ(project.GetVoxelUnit(), read);
    }

    project.SetVoxelSize({1.5f, 2.0f, -1.0f});
    std::string bytes;
    ASSERT_TRUE(db.Get("voxelSize", &bytes));
    ASSERT_EQ(bytes.size(), 12u);
    float components[3];
    std::memcpy(components, bytes.data(), 12);
    EXPECT_EQ(components[0], 1.5f);
    EXPECT_EQ(components[2], -1.0f);

    EXPECT_EQ(project.GetProjectCreationTime(), "");
    project.SetProjectCreationTime();
    const std::string stamp = project.GetProjectCreationTime();
    ASSERT_EQ(stamp.size(), 20u) << stamp;
    EXPECT_EQ(stamp[4], '-');
    EXPECT_EQ(stamp[10], 'T');
    EXPECT_EQ(stamp[13], ':');
    EXPECT_EQ(stamp.back(), 'Z');

    db.Close();
    EXPECT_EQ(project.GetProjectCreationTime(), "");
}

TEST(ProjectHandle, DimensionsAndForwardedExperiments)
{
    HandleFixture f;
    Project project(f.fake);
    // Height 2: four blocks of (5, 3, 2) voxels per axis.
    EXPECT_EQ(project.GetProjectDimensionsInUnitVoxels(), glm::ivec3(20, 12, 8));
    EXPECT_EQ(project.GetProjectDimensions(), glm::vec3(10.0f, 3.0f, 24.0f));

    project.AddExperiment("second");
    project.SetExperiment("second");
    EXPECT_EQ(project.GetCurrentExperiment(), "second");
    EXPECT_TRUE(project.DeleteExperiment("second"));
    EXPECT_EQ(project.GetDBAccessor().GetDirectories(), std::vector<std::string>{"default"});
}

TEST(ProjectHandle, CopyShaderSettingsFromAnotherProject)
{
    HandleFixture source, target;
    Project from(source.fake);
    Project to(target.fake);
    DBAccessor s = from.GetDBAccessor();
    DBAccessor t = to.GetDBAccessor();
    s.WriteString("default::activeRenderer", "MIP");
    s.WriteRawInt("default::palette", 7);
    s.WriteString("default::renders::MIP::gamma", "1.0");
    s.WriteString("default::renders2::MIP::gamma", "2.0");
    t.WriteString("default::renders::Old::x", "gone");
    t.WriteString("default::other", "kept");

    to.CopyShaderSettingsFromProject(from);
    EXPECT_EQ(t.ReadString("default::activeRenderer", ""), "MIP");
    EXPECT_EQ(t.ReadRawInt("default::palette", 0), 7);
    EXPECT_EQ(t.ReadString("default::renders::MIP::gamma", ""), "1.0");
    EXPECT_EQ(t.ReadString("default::renders2::MIP::gamma", ""), "2.0");
    EXPECT_EQ(t.ReadString("default::renders::Old::x", "absent"), "absent");
    EXPECT_EQ(t.ReadString("default::other", ""), "kept");
}

TEST(ProjectHandle, TestProjectIsAnEmptyNativeProject)
{
    Project project = Project::CreateTestProject();
    ASSERT_FALSE(project.IsEmpty());
    EXPECT_EQ(project.GetStatus(), PS_INVALID);
}

// A host that goes on calling after Close gets each call's empty value, and each
// call fails the handle's assertion, which names it, instead of ending the process.
TEST(ProjectHandle, CallsOnAClosedHandleFailTheAssertionNamingThemAndReturnEmptyValues)
{
    HandleFixture f;
    Project project(f.fake);
    f.fake->SetPointer(f.fake);
    Project copy = project;
    project.Close();
    ASSERT_TRUE(project.IsEmpty());

    const struct
    {
        const char* call;
        std::function<bool()> givesEmpty;
    } cases[] = {
        {"Project::GetStatus", [&] { return project.GetStatus() == PS_INVALID; }},
        {"Project::GetFrameCount", [&] { return project.GetFrameCount() == 0; }},
        {"Project::GetProjectName", [&] { return project.GetProjectName().empty(); }},
        {"Project::GetBlock", [&] { return !project.GetBlock(0, 0, true).Valid(); }},
        {"Project::GetProjectDimensions", [&] { return project.GetProjectDimensions() == glm::vec3(0.0f); }},
        {"Project::GetDBAccessor", [&] { return !project.GetDBAccessor().IsOpen(); }},
        {"Project::GetVoxelUnit", [&] { return project.GetVoxelUnit().empty(); }},
        {"Project::GetMeshNamesAndSizes", [&] { return project.GetMeshNamesAndSizes("default").empty(); }},
        {"Project::ExportSkeletonSWC", [&] { return !project.ExportSkeletonSWC("default", "out.swc"); }},
        {"Project::SetVoxelSize", [&] { project.SetVoxelSize(glm::vec3(2.0f)); return true; }},
        {"Project::CreateBlockHash", [&] { project.CreateBlockHash(); return true; }},
        {"GetCustomBlock",
         [&] { return !GetCustomBlock(project, 0, 0, glm::vec3(0.0f), glm::vec3(4.0f), true).Valid(); }},
    };
    for (const auto& c : cases)
    {
        ZvTest::LogCapture log;
        ZvTest::ScriptedMessageBoxes boxes; // each assertion answered Continue
        EXPECT_TRUE(c.givesEmpty()) << c.call;
        const auto shown = boxes.Shown();
        ASSERT_EQ(shown.size(), 1u) << c.call;
        EXPECT_EQ(shown[0].text.rfind(std::string(c.call) + " on a closed project\n", 0), 0u) << shown[0].text;
    }
    // The copy that was not closed still reaches the implementation, untouched.
    EXPECT_EQ(copy.GetProjectName(), "fake");
    EXPECT_EQ(copy.GetVoxelSize(), glm::vec3(0.5f, 0.25f, 3.0f));
    EXPECT_EQ(copy.GetDBAccessor().Read("voxelSize", glm::vec3(1.0f)), glm::vec3(1.0f));
}
