#include "LiveProjectFixture.h"

#include "configsettings/ConfigManager.h"
#include "foundation/voxels/conversion/ConversionDriver.h"
#include "foundation/voxels/conversion/LiveProjectBuilder.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/ProjectSigning.h"
#include "projectfileio/SigningAuthority.h"
#include "projectfileio/SigningKeys.h"
#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"
#include "taskmanager/taskmanager.h"

#include <sodium.h>
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <functional>
#include <optional>

namespace
{
namespace fs = boost::filesystem;
using ProjectIO::Project;

const char* const kRefusal = "Blocks cannot be added to the signed or encrypted project";

std::string Sha256(const std::string& bytes)
{
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

class SealedProjectAppend : public ZvTest::LiveProjectBuilderTest
{
protected:
    enum class Seal
    {
        SelfSigned,
        AuthoritySigned,
        UserKey
    };
    enum class Way
    {
        AddBlock,
        LiveFolder,
        PushedFrame
    };

    void SetUp() override
    {
        LiveProjectBuilderTest::SetUp();
        fs::create_directories(m_dir / "state" / "Zovista");
        m_state.emplace("XDG_STATE_HOME", (m_dir / "state").string());
        ConfigManager::SetStringVariable(ProjectIO::kAuthorityKeySetting,
                                         ZvTest::B64(m_authority.publicKey.data(), m_authority.publicKey.size()));
        ConfigManager::SetStringVariable(ProjectIO::kSelfSigningKeySetting, ProjectIO::GetBuiltInKeyText());
        const fs::path keyFile = m_dir / "state" / "Zovista" / "encryptionKey.txt";
        m_userKey = std::string("0123456789abcdef0123456789ABCDE\xff", 32);
        WriteBytes(keyFile, m_userKey);
        chmod(keyFile.string().c_str(), 0600);
    }
    void TearDown() override
    {
        m_state.reset();
        LiveProjectBuilderTest::TearDown();
    }

    // A two-time-point project following a folder that holds one complete group, sealed as asked.
    fs::path MakeSealedProject(const std::string& name, Seal seal)
    {
        const fs::path folder = m_dir / (name + "_frames");
        fs::create_directories(folder);
        WritePlane(folder / "a0.tif", 1);
        WritePlane(folder / "a1.tif", 2);
        WritePlane(folder / "a2.tif", 3);
        {
            Project project = MakeProject(name, 2, ProjectIO::UINT8, ProjectIO::SingleChannel);
            SetLiveMetadata(project, folder.string(), 1);
            project.Close();
        }
        const fs::path path = BlockFile(name);
        switch (seal)
        {
        case Seal::SelfSigned: EXPECT_TRUE(ProjectIO::Sign(path)); break;
        case Seal::AuthoritySigned:
        {
            const std::string request = ProjectIO::GenerateKey(path, m_dir.Path());
            WriteBytes(m_dir / "answer.sig", ZvTest::Join(m_authority.Answer(request)));
            EXPECT_TRUE(ProjectIO::Sign(path, m_dir / "answer.sig"));
            break;
        }
        case Seal::UserKey: EXPECT_TRUE(ProjectIO::SignWithCustomKey(path)); break;
        }
        EXPECT_TRUE(ProjectIO::IsProjectSigned(path));
        return path;
    }

    Project Open(const fs::path& path, Seal seal) const
    {
        return seal == Seal::UserKey ? ProjectIO::OpenProjectWithKey(path, m_userKey) : ProjectIO::OpenProject(path);
    }

    // Voxels at three places, to compare before and after.
    static std::array<uint8_t, 3> Probe(Project& project)
    {
        const Raster first = Block(project, 0, 0);
        const Raster second = Block(project, 1, 0);
        EXPECT_TRUE(first.Valid() && second.Valid());
        if (!first.Valid() || !second.Valid())
            return {};
        return {first.GetScanLinePtr(0, 0, true)[0], first.GetScanLinePtr(11, 0, true)[15],
                second.GetScanLinePtr(5, 0, true)[7]};
    }

    ZvTest::Authority m_authority;
    std::string m_userKey;

private:
    std::optional<ZvTest::ScopedEnvironmentVariable> m_state;
};

// Whichever way a block comes in, a sealed project refuses it with one error line
// and its block file keeps every byte, so it reopens as it was.
TEST_F(SealedProjectAppend, EveryWayInIsRefusedAndTheFileKeepsItsBytes)
{
    ZvTest::ScriptedMessageBoxes boxes;
    const struct
    {
        const char* name;
        Seal seal;
    } seals[] = {{"self-signed", Seal::SelfSigned},
                 {"signed by the authority", Seal::AuthoritySigned},
                 {"encrypted with a user key", Seal::UserKey}};
    const struct
    {
        const char* name;
        Way way;
    } ways[] = {{"Project::AddBlock", Way::AddBlock},
                {"the live folder", Way::LiveFolder},
                {"a pushed frame", Way::PushedFrame}};

    int number = 0;
    for (const auto& seal : seals)
        for (const auto& way : ways)
        {
            SCOPED_TRACE(std::string(seal.name) + " / " + way.name);
            const fs::path path = MakeSealedProject("sealed" + std::to_string(number++), seal.seal);
            const std::string before = Sha256(ReadBytes(path));
            std::array<uint8_t, 3> voxels{};
            {
                Project project = Open(path, seal.seal);
                ASSERT_EQ(project.GetStatus(), ProjectIO::PS_VALID);
                voxels = Probe(project);
                ZvTest::LogCapture log;
                switch (way.way)
                {
                case Way::AddBlock:
                {
                    Raster block = Raster::ConstructEmpty(Raster::R8, project.GetBlockSize());
                    EXPECT_FALSE(project.AddBlock(block, 2, 0, project.GetReserver().Reserve(1 << 20), true));
                    EXPECT_FALSE(project.AddBlock(block, 0, 0, project.GetReserver().Reserve(1 << 20), false));
                    break;
                }
                case Way::LiveFolder:
                {
                    LiveProjectBuilder builder(project, nullptr);
                    builder.SetFileReadiness(std::make_shared<ZvTest::ScriptedReadiness>());
                    builder.Update();
                    ASSERT_TRUE(WaitIdle(builder));
                    builder.Update();
                    ASSERT_TRUE(WaitIdle(builder));
                    EXPECT_EQ(builder.GetDroppedFramesCount(), 0);
                    break;
                }
                case Way::PushedFrame:
                {
                    LiveProjectBuilder builder(project, nullptr);
                    std::vector<uint8_t> bytes(4 * 4, 200);
                    LiveProjectBuilder::DataFrame frame;
                    frame.data = bytes.data();
                    frame.dataByteSize = bytes.size();
                    frame.dataSize = glm::ivec3(4, 4, 1);
                    frame.timepointIndex = 0;
                    frame.channels = {0};
                    frame.transformation = glm::mat4(1.0f);
                    bool copied = false;
                    builder.AddDataFrame(frame, &copied);
                    ASSERT_TRUE(WaitIdle(builder));
                    EXPECT_TRUE(copied) << "the host never waits for a refused frame";
                    break;
                }
                }
                project.Wait();
                EXPECT_EQ(project.GetFrameCount(), 2);
                const std::string text = log.Text();
                const size_t first = text.find(kRefusal);
                EXPECT_NE(first, std::string::npos) << text;
                EXPECT_NE(text.find(path.string(), first), std::string::npos) << "names the file";
                EXPECT_EQ(text.find(kRefusal, first + 1), std::string::npos) << "logged once";
            }
            EXPECT_EQ(Sha256(ReadBytes(path)), before);
            Project reopened = Open(path, seal.seal);
            ASSERT_EQ(reopened.GetStatus(), ProjectIO::PS_VALID);
            EXPECT_EQ(reopened.GetFrameCount(), 2);
            EXPECT_EQ(Probe(reopened), voxels);
        }
    EXPECT_TRUE(boxes.Shown().empty());
}

// The conversion driver's push operations end as failed, naming the sealed project.
TEST_F(SealedProjectAppend, PushOperationsEndAsFailed)
{
    const fs::path path = MakeSealedProject("driven", Seal::SelfSigned);
    const std::string before = Sha256(ReadBytes(path));
    {
        Project project = Open(path, Seal::SelfSigned);
        ASSERT_EQ(project.GetStatus(), ProjectIO::PS_VALID);
        ZvTest::LogCapture log;
        const std::function<void(ConversionDriver&)> operations[] = {
            [](ConversionDriver& driver) { driver.AddTimepoint(); },
            [](ConversionDriver& driver)
            {
                Raster fragment = Raster::ConstructEmpty(Raster::R8, glm::ivec3(4, 4, 1));
                driver.AddImageFragment(fragment, glm::mat4(1.0f), 0);
            },
        };
        for (const auto& operation : operations)
        {
            ConversionDriver driver;
            driver.SetInput(ZvTest::PatternReader::Open(kSize, ProjectIO::UINT8, ProjectIO::SingleChannel, 1));
            driver.SetOutput(project);
            operation(driver);
            EXPECT_TRUE(driver.HasFailed());
            EXPECT_EQ(driver.GetPercentage(), 100.0f);
            EXPECT_NE(driver.GetFailureReason().find("signed or encrypted"), std::string::npos)
                << driver.GetFailureReason();
            EXPECT_NE(driver.GetFailureReason().find("driven"), std::string::npos) << driver.GetFailureReason();
        }
        EXPECT_EQ(project.GetFrameCount(), 2);
    }
    EXPECT_EQ(Sha256(ReadBytes(path)), before);
}
} // namespace
