#include "StandardProjectFixture.h"

#include "configsettings/ConfigManager.h"
#include "foundation/molecules/PDBStructureSerialisation.h"
#include "foundation/molecules/PDBStructureSerialisation.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/ProjectSigning.h"
#include "projectfileio/SigningKeys.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"

#include <cstdlib>

namespace
{
namespace fs = boost::filesystem;

// Signing with the program-data folder (the structure cache) inside the test.
class SigningMolecules : public ZvTest::StandardProjectTest
{
protected:
    void SetUp() override
    {
        StandardProjectTest::SetUp();
        fs::create_directories(m_dir / "state");
        m_state.emplace("XDG_STATE_HOME", (m_dir / "state").string());
        ConfigManager::SetStringVariable(ProjectIO::kSelfSigningKeySetting, ProjectIO::GetBuiltInKeyText());
    }
    void TearDown() override
    {
        m_state.reset();
        StandardProjectTest::TearDown();
    }

    static void Cache(const std::string& fileName, const std::string& bytes)
    {
        const fs::path path = TQ::FileSystem::GetAbsolutePath(fileName, TQ::Location::ProgramData);
        fs::create_directories(path.parent_path());
        WriteBytes(path, bytes);
    }

private:
    std::optional<ZvTest::ScopedEnvironmentVariable> m_state;
};
} // namespace

TEST_F(SigningMolecules, SigningEmbedsTheCachedStructuresOfEveryExperiment)
{
    ZvTest::ScriptedMessageBoxes boxes;
    ZvTest::LogCapture log;
    {
        ProjectIO::Project project = WriteProject("molecules", {8, 8, 4}, 1, 1);
        project.AddExperiment("second");
        project.SetPDB("default", "1ABC", glm::mat4(1.0f));
        project.SetPDB("second", "1ABC", glm::mat4(1.0f));
        project.SetPDB("second", "BAD", glm::mat4(1.0f));
    }
    PDBStructure structure;
    structure.name = "cached";
    auto buffer = std::make_shared<TQ::MemoryFileAppenable>();
    TQSerialisation::SerialisePDBStructure(TQ::FileHandle(buffer, {}), structure);
    Cache("1ABC.bin", std::string(buffer->GetPointerConst(), buffer->GetSize()));
    Cache("BAD.bin", "\x01\x00");

    // A damaged cache file leaves its structure out; the project is sealed all the same.
    ASSERT_TRUE(ProjectIO::Sign(BlockFile("molecules")));
    EXPECT_TRUE(log.Contains("Molecular structures of second not embedded")) << log.Text();

    ProjectIO::Project project = ProjectIO::OpenProject(BlockFile("molecules"));
    ASSERT_EQ(project.GetStatus(), ProjectIO::PS_VALID);
    const ProjectIO::DBAccessor db = project.GetDBAccessor();
    for (const char* key : {"default::embeddedPDBs::1ABC", "second::embeddedPDBs::1ABC"})
        EXPECT_EQ(db.GetPDBStructure(key, PDBStructure()).name, "cached") << key;
    EXPECT_FALSE(db.Get("second::embeddedPDBs::BAD", nullptr));
}
