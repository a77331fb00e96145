#include "SigningAuthority.h"
#include "StandardProjectFixture.h"

#include "configsettings/ConfigManager.h"
#include "misc/Base64.h"
#include "projectfileio/BlockFileConstants.h"
#include "projectfileio/ProjectImplStandard.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/ProjectSigning.h"
#include "projectfileio/SigningKeys.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"

#include <sodium.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>

namespace
{
namespace fs = boost::filesystem;
using ProjectIO::Project;

constexpr glm::ivec3 kBlockSize{8, 8, 4};

using ZvTest::Authority;
using ZvTest::B64;
using ZvTest::Join;

class ProjectSigning : public ZvTest::StandardProjectTest
{
protected:
    void SetUp() override
    {
        StandardProjectTest::SetUp();
        fs::create_directories(m_dir / "state");
        m_state.emplace("XDG_STATE_HOME", (m_dir / "state").string());
        ConfigManager::SetStringVariable(ProjectIO::kAuthorityKeySetting,
                                         B64(m_authority.publicKey.data(), m_authority.publicKey.size()));
        ConfigManager::SetStringVariable(ProjectIO::kSelfSigningKeySetting, ProjectIO::GetBuiltInKeyText());
    }
    void TearDown() override
    {
        m_state.reset();
        StandardProjectTest::TearDown();
    }

    // A finished two-frame project with an experiment of its own in its archive.
    fs::path MakeProject(const std::string& name)
    {
        {
            Project project = WriteProject(name, kBlockSize, 1, 2);
            project.AddExperiment("counted");
        }
        return BlockFile(name);
    }

    fs::path KeyFile() const { return m_dir / "state" / "Zovista" / "encryptionKey.txt"; }
    void WriteKeyFile(const std::string& bytes) const
    {
        fs::create_directories(KeyFile().parent_path());
        WriteBytes(KeyFile(), bytes);
        chmod(KeyFile().string().c_str(), 0600);
    }

    fs::path WriteSignatureFile(const std::string& text, const std::string& fileName = "answer.sig") const
    {
        WriteBytes(m_dir / fileName, text);
        return m_dir / fileName;
    }

    std::string AuthoritySignatureFor(const fs::path& project) const
    {
        const std::string request = ProjectIO::GenerateKey(project, m_dir.Path());
        EXPECT_FALSE(request.empty());
        return Join(m_authority.Answer(request));
    }

    // Every block of both frames reads back, and the stored experiment survived.
    void ExpectSameContents(Project& project) const
    {
        ASSERT_EQ(project.GetStatus(), ProjectIO::PS_VALID);
        for (int t = 0; t < 2; ++t)
            for (int p = 0; p < 9; ++p)
                EXPECT_TRUE(HoldsBlock(project.GetBlockSynchronous(t, p, project.GetReserver().Reserve(4096), false), t, p))
                    << t << "/" << p;
        const std::vector<std::string> experiments = project.GetDBAccessor().GetDirectories();
        EXPECT_NE(std::find(experiments.begin(), experiments.end(), "counted"), experiments.end());
    }

    static bool ShowedText(const ZvTest::ScriptedMessageBoxes& boxes, const std::string& text)
    {
        for (const auto& box : boxes.Shown())
            if (box.text.find(text) != std::string::npos)
                return true;
        return false;
    }

    Authority m_authority;

private:
    std::optional<ZvTest::ScopedEnvironmentVariable> m_state;
};

TEST_F(ProjectSigning, RequestFileIsDigestColonPublicKeyAndIsDeterministic)
{
    const fs::path project = MakeProject("req");
    const std::string request = ProjectIO::GenerateKey(project, m_dir.Path());
    ASSERT_EQ(request.size(), 44u + 1u + 44u);
    EXPECT_EQ(ReadBytes(m_dir / "req_request.txt"), request);
    EXPECT_EQ(request.find('\n'), std::string::npos);
    EXPECT_EQ(ProjectIO::GenerateKey(project, m_dir.Path()), request);

    {
        Project opened = ProjectIO::OpenProject(project);
        auto& impl = static_cast<ProjectIO::ProjectImplStandard&>(*opened.GetImplementation());
        EXPECT_EQ(request.substr(0, 44), impl.GetDigestText());
    }

    // The public key is the clamped SHA-512 of the digest times the base point.
    const std::string digest = Base64Decode(request.substr(0, 44));
    std::array<unsigned char, 64> expanded{};
    crypto_hash_sha512(expanded.data(), reinterpret_cast<const unsigned char*>(digest.data()), digest.size());
    expanded[0] &= 248;
    expanded[31] &= 127;
    expanded[31] |= 64;
    std::array<unsigned char, 32> publicKey{};
    ASSERT_EQ(crypto_scalarmult_ed25519_base_noclamp(publicKey.data(), expanded.data()), 0);
    EXPECT_EQ(request.substr(45), B64(publicKey.data(), publicKey.size()));

    // A folder that does not exist gets no request file, and no request text.
    ZvTest::LogCapture log;
    EXPECT_EQ(ProjectIO::GenerateKey(project, m_dir / "missing"), "");
}

TEST_F(ProjectSigning, EachSealingReopensWithTheSameVoxelsAndMetadata)
{
    ZvTest::ScriptedMessageBoxes boxes;
    WriteKeyFile(std::string("0123456789abcdef0123456789ABCDE\xff", 32));

    const fs::path selfSigned = MakeProject("self");
    const fs::path authoritySigned = MakeProject("maker");
    const fs::path encrypted = MakeProject("custom");
    for (const fs::path& path : {selfSigned, authoritySigned, encrypted})
        EXPECT_FALSE(ProjectIO::IsProjectSigned(path));

    ASSERT_TRUE(ProjectIO::Sign(selfSigned));
    ASSERT_TRUE(ProjectIO::Sign(authoritySigned, WriteSignatureFile(AuthoritySignatureFor(authoritySigned))));
    ASSERT_TRUE(ProjectIO::SignWithCustomKey(encrypted));
    for (const fs::path& path : {selfSigned, authoritySigned, encrypted})
        EXPECT_TRUE(ProjectIO::IsProjectSigned(path)) << path;
    EXPECT_TRUE(boxes.Shown().empty());

    const int32_t selfVersion = IntAt(ReadBytes(selfSigned), 4);
    EXPECT_EQ(selfVersion & ProjectIO::IO_FLAGS_MASK,
              ProjectIO::IO_SELF_SIGNED | ProjectIO::HAS_EMBEDDED_ZVM | ProjectIO::HAS_FULL_HASH);
    EXPECT_EQ(IntAt(ReadBytes(authoritySigned), 4) & ProjectIO::IO_FLAGS_MASK,
              ProjectIO::IO_SIGNED | ProjectIO::HAS_EMBEDDED_ZVM | ProjectIO::HAS_FULL_HASH);
    EXPECT_EQ(IntAt(ReadBytes(encrypted), 4) & ProjectIO::IO_FLAGS_MASK, ProjectIO::IO_SIGNED_CUSTOM_KEY);

    {
        Project project = ProjectIO::OpenProject(selfSigned);
        ExpectSameContents(project);
    }
    {
        Project project = ProjectIO::OpenProject(authoritySigned);
        ExpectSameContents(project);
    }
    {
        // Without its key the encrypted project gives only a bare handle.
        Project bare = ProjectIO::OpenProject(encrypted);
        EXPECT_EQ(bare.GetStatus(), ProjectIO::PS_INVALID);
    }
    for (int round = 0; round < 2; ++round)
    {
        // Closing packs the database again; the second opening reads that archive.
        Project project = ProjectIO::OpenProjectWithKey(encrypted, ReadBytes(KeyFile()));
        ExpectSameContents(project);
        struct stat info = {};
        ASSERT_EQ(stat(project.GetDBAccessor().GetPath().string().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
}

TEST_F(ProjectSigning, BadSignatureFilesAreRefusedAndChangeNothing)
{
    const fs::path project = MakeProject("target");
    // Other contents, so another digest and another key pair.
    const fs::path other = [&] {
        Project written = WriteProject("other", kBlockSize, 1, 1);
        return BlockFile("other");
    }();
    const std::array<std::string, 4> good = m_authority.Answer(ProjectIO::GenerateKey(project, m_dir.Path()));
    const std::array<std::string, 4> foreign = m_authority.Answer(ProjectIO::GenerateKey(other, m_dir.Path()));
    const std::string short32 = std::string(43, 'A') + "="; // 32 bytes
    const std::string len31 = std::string(42, 'A') + "==";  // 31 bytes
    std::array<std::string, 4> brokenSignature = good;
    brokenSignature[2][5] = brokenSignature[2][5] == 'A' ? 'B' : 'A';
    std::array<std::string, 4> wrongFileKey = good;
    wrongFileKey[3] = short32;

    const std::string notValid = "The specified file is not a valid signature.";
    const struct
    {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"empty", "", notValid},
        {"two colons", good[0] + ":" + good[1] + ":" + good[2] + good[3], notValid},
        {"four colons", Join(good) + ":", notValid},
        {"digest of 31 bytes", len31 + ":" + good[1] + ":" + good[2] + ":" + good[3], notValid},
        {"public key of 31 bytes", good[0] + ":" + len31 + ":" + good[2] + ":" + good[3], notValid},
        {"signature of 32 bytes", good[0] + ":" + good[1] + ":" + short32 + ":" + good[3], notValid},
        {"file key of 31 bytes", good[0] + ":" + good[1] + ":" + good[2] + ":" + len31, notValid},
        {"another project's", Join(foreign), "The specified signature is not for this project."},
        {"another project's key", good[0] + ":" + foreign[1] + ":" + good[2] + ":" + good[3],
         "The specified signature is not for this project."},
        {"broken signature", Join(brokenSignature), "The specified signature is broken."},
        {"file key not agreed", Join(wrongFileKey), notValid},
    };
    const std::string before = ReadBytes(project);
    for (const auto& c : cases)
    {
        ZvTest::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(ProjectIO::Sign(project, WriteSignatureFile(c.text))) << c.name;
        EXPECT_TRUE(ShowedText(boxes, c.message)) << c.name;
        EXPECT_EQ(ReadBytes(project), before) << c.name;
    }
    ZvTest::ScriptedMessageBoxes boxes;
    EXPECT_FALSE(ProjectIO::Sign(project, m_dir / "nowhere.sig"));
    EXPECT_TRUE(ShowedText(boxes, "No such signature file could be found."));
    EXPECT_FALSE(ProjectIO::IsProjectSigned(project));

    // The good answer still works after all of that.
    EXPECT_TRUE(ProjectIO::Sign(project, WriteSignatureFile(Join(good))));
}

TEST_F(ProjectSigning, OneTamperedIndexByteBreaksTheSignature)
{
    const fs::path selfSigned = MakeProject("self");
    const fs::path authoritySigned = MakeProject("maker");
    const uint64_t indexOffset = [&] {
        const std::string bytes = ReadBytes(selfSigned);
        return UInt64At(bytes, bytes.size() - 12);
    }();
    ASSERT_TRUE(ProjectIO::Sign(selfSigned));
    ASSERT_TRUE(ProjectIO::Sign(authoritySigned, WriteSignatureFile(AuthoritySignatureFor(authoritySigned))));

    for (const fs::path& path : {selfSigned, authoritySigned})
    {
        // The low byte of block 1's offset: the table still parses, the digest differs.
        std::string bytes = ReadBytes(path);
        bytes[indexOffset + 12 + 8] ^= 0x01;
        WriteBytes(path, bytes);
        ZvTest::ScriptedMessageBoxes boxes;
        ZvTest::LogCapture log;
        Project project = ProjectIO::OpenProject(path);
        EXPECT_EQ(project.GetStatus(), ProjectIO::PS_INVALID) << path;
        EXPECT_TRUE(log.Contains("Signature is broken.")) << log.Text();
    }
}

TEST_F(ProjectSigning, AuthoritySignatureFromAnotherKeyDoesNotOpen)
{
    const fs::path path = MakeProject("maker");
    ASSERT_TRUE(ProjectIO::Sign(path, WriteSignatureFile(AuthoritySignatureFor(path))));
    Authority stranger;
    ConfigManager::SetStringVariable(ProjectIO::kAuthorityKeySetting,
                                     B64(stranger.publicKey.data(), stranger.publicKey.size()));
    ZvTest::ScriptedMessageBoxes boxes;
    ZvTest::LogCapture log;
    Project project = ProjectIO::OpenProject(path);
    EXPECT_EQ(project.GetStatus(), ProjectIO::PS_INVALID);
    EXPECT_TRUE(log.Contains("Signature is broken.")) << log.Text();
}

TEST_F(ProjectSigning, ASealedProjectIsNeverSealedAgain)
{
    WriteKeyFile(std::string(32, '\x5a'));
    const char* firsts[] = {"self", "maker", "custom"};
    for (const char* first : firsts)
    {
        const std::string name = std::string("again_") + first;
        const fs::path path = MakeProject(name);
        const fs::path answer = WriteSignatureFile(AuthoritySignatureFor(path), name + ".sig");
        const bool sealed = std::string(first) == "self"    ? ProjectIO::Sign(path)
                            : std::string(first) == "maker" ? ProjectIO::Sign(path, answer)
                                                            : ProjectIO::SignWithCustomKey(path);
        ASSERT_TRUE(sealed) << first;
        const std::string sealedBytes = ReadBytes(path);

        ZvTest::ScriptedMessageBoxes boxes;
        ZvTest::LogCapture log;
        EXPECT_FALSE(ProjectIO::Sign(path)) << first;
        EXPECT_FALSE(ProjectIO::Sign(path, answer)) << first;
        EXPECT_FALSE(ProjectIO::SignWithCustomKey(path)) << first;
        size_t refusals = 0;
        for (const auto& box : boxes.Shown())
            refusals += box.text.find("This project has already been signed.") != std::string::npos;
        EXPECT_EQ(refusals, 3u) << first;
        EXPECT_EQ(ReadBytes(path), sealedBytes) << first;
    }
}

TEST_F(ProjectSigning, CustomKeyFileMustHoldExactly32Bytes)
{
    const fs::path path = MakeProject("custom");
    const std::string before = ReadBytes(path);

    {
        ZvTest::ScriptedMessageBoxes boxes;
        ZvTest::LogCapture log;
        EXPECT_FALSE(ProjectIO::IsCustomKeyFileValid());
        EXPECT_FALSE(ProjectIO::SignWithCustomKey(path));
        EXPECT_TRUE(log.Contains("The encryption key file is missing.")) << log.Text();
    }
    for (size_t length : {size_t(0), size_t(31), size_t(33)})
    {
        WriteKeyFile(std::string(length, 'k'));
        ZvTest::ScriptedMessageBoxes boxes;
        ZvTest::LogCapture log;
        EXPECT_FALSE(ProjectIO::IsCustomKeyFileValid()) << length;
        EXPECT_FALSE(ProjectIO::SignWithCustomKey(path)) << length;
        EXPECT_TRUE(log.Contains("The encryption key is invalid.")) << log.Text();
        EXPECT_EQ(ReadBytes(path), before) << length;
    }

    // A key that others may read still works, with a warning that never shows it.
    const std::string key = "secret-key-bytes-0123456789ABCDE";
    WriteKeyFile(key);
    chmod(KeyFile().string().c_str(), 0644);
    ZvTest::LogCapture log;
    EXPECT_TRUE(ProjectIO::IsCustomKeyFileValid());
    EXPECT_TRUE(ProjectIO::SignWithCustomKey(path));
    EXPECT_TRUE(log.Contains("can be read by other users")) << log.Text();
    EXPECT_EQ(log.Text().find(key), std::string::npos);
}

TEST_F(ProjectSigning, AnOpenProjectIsNotSealed)
{
    const fs::path path = MakeProject("busy");
    const std::string before = ReadBytes(path);
    Project open = ProjectIO::OpenProject(path);
    ASSERT_EQ(open.GetStatus(), ProjectIO::PS_VALID);
    WriteKeyFile(std::string(32, 'k'));

    ZvTest::ScriptedMessageBoxes boxes;
    EXPECT_FALSE(ProjectIO::Sign(path));
    EXPECT_FALSE(ProjectIO::SignWithCustomKey(path));
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_TRUE(ShowedText(boxes, "is open"));
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_TRUE(HoldsBlock(open.GetBlockSynchronous(1, 3, open.GetReserver().Reserve(4096), false), 1, 3));
}

TEST_F(ProjectSigning, DamagedRecordsAreFoundBeforeAnythingIsRewritten)
{
    const fs::path path = MakeProject("damaged");
    std::string bytes = ReadBytes(path);
    // The end marker of the last record before the index.
    const uint64_t indexOffset = UInt64At(bytes, bytes.size() - 12);
    bytes[indexOffset - 1] ^= 0x40;
    WriteBytes(path, bytes);

    ZvTest::ScriptedMessageBoxes boxes;
    ZvTest::LogCapture log;
    EXPECT_FALSE(ProjectIO::Sign(path));
    EXPECT_TRUE(log.Contains("Specified file is corrupted.")) << log.Text();
    EXPECT_EQ(ReadBytes(path), bytes);
}
} // namespace

namespace
{
TEST_F(ProjectSigning, SelfSigningWithoutArchiveAddsOnlyTheSignatureBlock)
{
    const fs::path path = MakeProject("bare");
    fs::remove(m_dir / "bare" / "bare.zvm");
    fs::remove(m_dir / "bare" / "bare.bak");
    const std::string before = ReadBytes(path);

    ZvTest::ScriptedMessageBoxes boxes;
    ZvTest::LogCapture log;
    {
        // Signing through Sign packs the database first; the implementation alone does not.
        Project sealing;
        auto& impl = static_cast<ProjectIO::ProjectImplStandard&>(*sealing.GetImplementation());
        impl.SetPaths(m_dir / "bare", "bare");
        impl.SetBlockFile(TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_READ_UPDATE, TQ::Location::WorkingDir));
        impl.CreateIndex();
        ASSERT_TRUE(impl.SelfSign());
    }
    EXPECT_TRUE(log.Contains("Can not open file")) << log.Text();
    const std::string after = ReadBytes(path);
    EXPECT_EQ(IntAt(after, 4) & ProjectIO::IO_FLAGS_MASK, ProjectIO::IO_SELF_SIGNED);
    ASSERT_EQ(after.size(), before.size() + 160);
    // The headers and record framing stay in clear; the payloads do not.
    EXPECT_EQ(after.substr(8, 28), before.substr(8, 28));
    EXPECT_EQ(after.substr(36, 20), before.substr(36, 20));
    EXPECT_NE(after.substr(56, 16), before.substr(56, 16));

    Project project = ProjectIO::OpenProject(path);
    ASSERT_EQ(project.GetStatus(), ProjectIO::PS_VALID);
    for (int t = 0; t < 2; ++t)
        for (int p = 0; p < 9; ++p)
            EXPECT_TRUE(HoldsBlock(project.GetBlockSynchronous(t, p, project.GetReserver().Reserve(4096), false), t, p));
}
} // namespace

TEST_F(ProjectSigning, ABlockFileTooShortForItsHeaderIsNotSigned)
{
    const fs::path folder = m_dir / "tiny";
    fs::create_directories(folder);
    WriteBytes(folder / "tiny.zvg", std::string("abc"));
    bool signedProject = true;
    ASSERT_NO_THROW(signedProject = ProjectIO::IsProjectSigned(folder));
    EXPECT_FALSE(signedProject);
}
