#include "LibraryFolderFixture.h"

#include "datalibraries/ShaderSettingLibrary.h"
#include "projectfileio/Project.h"
#include "projectfileio/ProjectOpening.h"
#include "support/LittleEndianText.h"
#include "support/LogCapture.h"
#include "support/MetadataDatabase.h"
#include "support/RecordsOnlyProject.h"
#include "support/ScopedEnvironmentVariable.h"
#include "zvapplication/ProjectsTestFiles.h"

#include <boost/filesystem/operations.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = boost::filesystem;
using ProjectIO::DBAccessor;
using ZvTest::Le32;
using ZvTest::LeString;

// The store's bytes of an int list.
std::string IntList(const std::vector<uint32_t>& values)
{
    std::string bytes = Le32(static_cast<uint32_t>(values.size()));
    for (uint32_t value : values)
        bytes += Le32(value);
    return bytes;
}

class ShaderSettingLibraryTest : public ZvTest::LibraryFolderTest
{
protected:
    // A project with nothing but its metadata store, switched to the experiment.
    ProjectIO::Project MakeProject(const std::string& folder, const std::string& experiment)
    {
        ProjectIO::Project project(std::make_shared<ZvTest::RecordsOnlyProject>(m_dir / folder));
        DBAccessor db = project.GetDBAccessor();
        db.AddExperiment(experiment);
        db.SetExperiment(experiment);
        return project;
    }
    fs::path Records() const { return ProgramData() / "shaderSettings" / "ShaderSettingRecords.bin"; }

    // A library whose folder exists.
    static void Start(ShaderSettingLibrary& library) { library.ReloadLibrary(); }
};

TEST_F(ShaderSettingLibraryTest, ASnapshotOfOneProjectIsWrittenUnderTheOthersExperiment)
{
    ProjectIO::Project source = MakeProject("source_meta", "A");
    ProjectIO::Project target = MakeProject("target_meta", "B");
    DBAccessor from = source.GetDBAccessor();
    DBAccessor to = target.GetDBAccessor();
    from.WriteString("A::activeRenderer", "MIP");
    from.Put("A::palette", Le32(7) + "tail");
    from.WriteString("A::renders::MIP::gamma", "0.50000");
    from.WriteString("A::renders::MIP::enabledOptions", "COLORRGB ");
    from.Put("A::renders::DVR::cut", "");
    from.WriteString("A::renders2::MIP::gamma", "2.00000");
    from.WriteString("A::paletteHash", "viridis");
    from.WriteIntVector("A::colorSwitch::", {2, 0, 1});
    from.WriteString("default::renders::MIP::gamma", "9.00000");
    to.WriteString("B::renders::DVR::cut", "0.25000");
    to.WriteString("B::renders::MIP::gamma", "1.00000");

    ShaderSettingLibrary library;
    Start(library);
    ASSERT_TRUE(library.AddShaderSetting("look", source));
    std::map<std::string, std::string> expected = ZvTest::Snapshot(to);
    library.LoadShaderSetting("look", target);

    expected["B::activeRenderer"] = LeString("MIP");
    expected["B::palette"] = Le32(7);
    expected["B::renders::MIP::enabledOptions"] = LeString("COLORRGB ");
    expected["B::renders::MIP::gamma"] = LeString("0.50000");
    expected["B::colorSwitch::"] = IntList({2, 0, 1});
    // The empty source value was not taken, so the target's stays; other presets,
    // experiments and the palette key are not part of a snapshot.
    EXPECT_EQ(ZvTest::Snapshot(to), expected);

    // The one record, byte for byte, with the source's keys whole and in key order.
    const std::string golden = Le32(1) + Le32(2) + LeString("look") + LeString("MIP") + Le32(7) + Le32(2) +
                               LeString("A::renders::MIP::enabledOptions") + LeString("COLORRGB ") +
                               LeString("A::renders::MIP::gamma") + LeString("0.50000") + IntList({2, 0, 1});
    EXPECT_EQ(ReadText(Records()), golden);
    EXPECT_FALSE(fs::exists(Records().string() + ".tmp"));

    // A new library reads the same record back.
    ShaderSettingLibrary reloaded;
    reloaded.ReloadLibrary();
    EXPECT_EQ(reloaded.GetShaderSettingNames(), std::vector<std::string>{"look"});
}

// Two converted projects on disk: the look saved from one is in the other's store
// once that is closed and opened again.
TEST_F(ShaderSettingLibraryTest, ALookSavedFromOneConvertedProjectAppliesToAnother)
{
    ZvTest::ScopedEnvironmentVariable temporary("TMPDIR", m_dir.Path().string());
    const fs::path first = ZvTest::WriteTinyProject(m_dir.Path(), "first");
    const fs::path second = ZvTest::WriteTinyProject(m_dir.Path(), "second");
    ShaderSettingLibrary library;
    library.ReloadLibrary();
    {
        ProjectIO::Project source = ProjectIO::OpenProject(first);
        DBAccessor db = source.GetDBAccessor();
        ASSERT_TRUE(db.IsOpen());
        const std::string experiment = db.GetExperiment();
        db.WriteString(experiment + "::activeRenderer", "Isosurface");
        db.WriteRawInt(experiment + "::palette", 5);
        db.WriteString(experiment + "::renders::Isosurface::threshold", "0.42000");
        db.WriteIntVector(experiment + "::colorSwitch::", {3});
        ASSERT_TRUE(library.AddShaderSetting("iso look", source));
    }
    {
        ProjectIO::Project target = ProjectIO::OpenProject(second);
        ASSERT_TRUE(target.GetDBAccessor().IsOpen());
        library.LoadShaderSetting("iso look", target);
    }
    ProjectIO::Project reopened = ProjectIO::OpenProject(second);
    DBAccessor db = reopened.GetDBAccessor();
    const std::string experiment = db.GetExperiment();
    EXPECT_EQ(db.ReadString(experiment + "::activeRenderer", ""), "Isosurface");
    EXPECT_EQ(db.ReadRawInt(experiment + "::palette", 0), 5);
    EXPECT_EQ(db.ReadString(experiment + "::renders::Isosurface::threshold", ""), "0.42000");
    EXPECT_EQ(db.ReadIntVector(experiment + "::colorSwitch::", {}), std::vector<int>{3});
}

TEST_F(ShaderSettingLibraryTest, AProjectWithoutValuesGivesAnEmptySnapshotThatStillWrites)
{
    ProjectIO::Project empty = MakeProject("empty_meta", "A");
    ProjectIO::Project target = MakeProject("target_meta", "B");
    DBAccessor to = target.GetDBAccessor();
    to.WriteString("B::activeRenderer", "DVR");
    to.WriteString("B::renders::DVR::cut", "0.25000");
    // A palette too short for its four bytes reads as 0.
    empty.GetDBAccessor().Put("A::palette", std::string("\x07\x00", 2));

    ShaderSettingLibrary library;
    Start(library);
    ASSERT_TRUE(library.AddShaderSetting("blank", empty));
    EXPECT_EQ(ReadText(Records()), Le32(1) + Le32(2) + LeString("blank") + LeString("") + Le32(0) + Le32(0) + Le32(0));

    library.LoadShaderSetting("blank", target);
    EXPECT_EQ(to.ReadString("B::activeRenderer", "absent"), "");
    std::string palette;
    ASSERT_TRUE(to.Get("B::palette", &palette));
    EXPECT_EQ(palette, Le32(0));
    ASSERT_TRUE(to.Get("B::colorSwitch::", &palette));
    EXPECT_EQ(palette, Le32(0));
    EXPECT_EQ(to.ReadString("B::renders::DVR::cut", ""), "0.25000");
}

TEST_F(ShaderSettingLibraryTest, StoredRecordsOfOlderVersionsAndOddKeysApplyWhatTheyCan)
{
    const std::string version1 = Le32(1) + LeString("old") + LeString("MIP") + Le32(3) + Le32(1) +
                                 LeString("X::renders::MIP::gamma") + LeString("0.70000");
    const std::string oddKey = Le32(2) + LeString("odd") + LeString("DVR") + Le32(4) + Le32(2) + LeString("X::palette") +
                               LeString("1") + LeString("X::renders::DVR::cut") + LeString("0.10000") + IntList({1});
    WriteText(Records(), Le32(2) + version1 + oddKey);

    ShaderSettingLibrary library;
    library.ReloadLibrary();
    ASSERT_EQ(library.GetShaderSettingNames(), (std::vector<std::string>{"old", "odd"}));
    ProjectIO::Project target = MakeProject("target_meta", "B");
    DBAccessor to = target.GetDBAccessor();

    library.LoadShaderSetting("old", target);
    EXPECT_EQ(to.ReadString("B::activeRenderer", ""), "MIP");
    EXPECT_EQ(to.ReadRawInt("B::palette", 0), 3);
    EXPECT_EQ(to.ReadString("B::renders::MIP::gamma", ""), "0.70000");
    EXPECT_FALSE(to.Get("B::colorSwitch::", nullptr)) << "a version-1 record has no colour list";

    ZvTest::LogCapture log;
    library.LoadShaderSetting("odd", target);
    EXPECT_TRUE(log.Contains("X::palette")) << log.Text();
    EXPECT_EQ(to.ReadString("B::renders::DVR::cut", ""), "0.10000");
    EXPECT_EQ(to.ReadRawInt("B::palette", 0), 4);
    EXPECT_EQ(to.ReadIntVector("B::colorSwitch::", {}), std::vector<int>{1});

    // Saving writes each record in its own version's layout.
    library.RemoveShaderSetting("odd");
    EXPECT_EQ(ReadText(Records()), Le32(1) + version1);
}

TEST_F(ShaderSettingLibraryTest, TheListIsOrderedByTheUserAndLookupsTakeTheFirstName)
{
    ProjectIO::Project project = MakeProject("source_meta", "A");
    DBAccessor db = project.GetDBAccessor();
    ShaderSettingLibrary library;
    Start(library);
    for (const char* renderer : {"first", "second", "third"})
    {
        db.WriteString("A::activeRenderer", renderer);
        library.AddShaderSetting(renderer == std::string("third") ? "first" : renderer, project);
    }
    EXPECT_TRUE(library.HasShaderSetting("first"));
    EXPECT_FALSE(library.HasShaderSetting("First"));

    library.DecreasePosition("second");
    EXPECT_EQ(library.GetShaderSettingNames(), (std::vector<std::string>{"second", "first", "first"}));
    library.LoadShaderSetting("first", project);
    EXPECT_EQ(db.ReadString("A::activeRenderer", ""), "first") << "the first of two equal names";

    library.RemoveShaderSetting("first");
    EXPECT_EQ(library.GetShaderSettingNames(), (std::vector<std::string>{"second", "first"}));
    library.LoadShaderSetting("first", project);
    EXPECT_EQ(db.ReadString("A::activeRenderer", ""), "third");

    // Nothing to move or remove writes nothing.
    fs::remove(Records());
    library.IncreasePosition("first");
    library.DecreasePosition("second");
    library.IncreasePosition("unknown");
    library.RemoveShaderSetting("unknown");
    library.LoadShaderSetting("unknown", project);
    EXPECT_FALSE(fs::exists(Records()));
}

TEST_F(ShaderSettingLibraryTest, ReloadNeverScansAndAProjectWithoutAStoreIsRefused)
{
    ShaderSettingLibrary library;
    library.ReloadLibrary();
    EXPECT_TRUE(fs::is_directory(Records().parent_path()));
    WriteText(Records().parent_path() / "stray.bin", "x");
    library.ReloadLibrary();
    EXPECT_TRUE(library.GetShaderSettingNames().empty());
    EXPECT_FALSE(fs::exists(Records())) << "no record file until the first change";

    ProjectIO::Project unopened;
    ZvTest::LogCapture log;
    EXPECT_FALSE(library.AddShaderSetting("none", unopened));
    EXPECT_TRUE(log.Contains("no open metadata store")) << log.Text();
    EXPECT_FALSE(fs::exists(Records()));
}
} // namespace
