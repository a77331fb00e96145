#include "FakeCommandHost.h"

#include "ipc/NNGCommandId.h"

#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
using ZvTest::FakeCommandHost;
using Lines = std::vector<std::string>;

constexpr uint32_t kImport = static_cast<uint32_t>(NNGCommandId::ImportShaderSettings);
constexpr uint32_t kExport = static_cast<uint32_t>(NNGCommandId::ExportShaderSettings);

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string LengthPrefixed(const std::string& text)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = static_cast<char>(text.size() >> (8 * i));
    return bytes + text;
}

Json::Value SomeSettings()
{
    Json::Value settings;
    settings["currentRenderID"] = 2;
    settings["palette"] = "Fire";
    settings["renders"][0]["sliders"][0] = 0.25;
    settings["renders"][0]["sliders"][1] = 0.75;
    return settings;
}

class ShaderSettingsCommandsTest : public ::testing::Test
{
protected:
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    void ExpectOnFrameThread(const FakeCommandHost& host) const
    {
        for (const FakeCommandHost::Call& call : host.Calls())
            EXPECT_EQ(call.thread, m_frame.Id()) << call.what;
    }

    ZvTest::TempDir m_dir;
    ZvTest::FramePump m_frame;
};
} // namespace

TEST_F(ShaderSettingsCommandsTest, ExportWritesCompactJsonThatImportReadsBack)
{
    auto host = std::make_shared<FakeCommandHost>();
    host->renderSettings = SomeSettings();
    const std::string path = Path("settings.bin");

    EXPECT_EQ(ZvTest::RunCommand(kExport, host, path), Lines{"Exported shader settings to \"" + path + "\"."});
    Json::StreamWriterBuilder compact;
    compact["indentation"] = "";
    const std::string text = Json::writeString(compact, SomeSettings()) + "\n";
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line";
    EXPECT_EQ(ReadBytes(path), LengthPrefixed(text));

    host->renderSettings = Json::Value();
    EXPECT_EQ(ZvTest::RunCommand(kImport, host, path), Lines{"Loaded shader settings from \"" + path + "\"."});
    EXPECT_EQ(host->renderSettings, SomeSettings());
    ExpectOnFrameThread(*host);
}

TEST_F(ShaderSettingsCommandsTest, BadFilesAndMissingProjectsLeaveTheSettingsAlone)
{
    const std::string plain = Path("plain.json");
    WriteBytes(plain, "{\"palette\": \"Ice\"}\n");
    const std::string bad = Path("bad.bin");
    WriteBytes(bad, LengthPrefixed("{\"palette\": "));
    const std::string cut = Path("cut.bin");
    WriteBytes(cut, LengthPrefixed("{\"palette\": \"Ice\"}").substr(0, 10));
    const std::string missing = Path("missing.bin");
    const std::string noFolder = Path("no/such/folder/out.bin");

    const struct
    {
        const char* name;
        uint32_t id;
        std::string path;
        bool hasProject;
        std::string reply;
    } cases[] = {
        {"plain JSON", kImport, plain, true, "Could not read shader settings from \"" + plain + "\"."},
        {"bad JSON", kImport, bad, true, "Could not read shader settings from \"" + bad + "\"."},
        {"cut short", kImport, cut, true, "Could not read shader settings from \"" + cut + "\"."},
        {"missing file", kImport, missing, true, "Could not open shader settings JSON file at \"" + missing + "\"."},
        {"import without project", kImport, plain, false, "Cannot import shader settings because no project is open."},
        {"export without project", kExport, missing, false,
         "Cannot export shader settings because no project is open."},
        {"export into no folder", kExport, noFolder, true, "Could not open file \"" + noFolder + "\" for writing."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto host = std::make_shared<FakeCommandHost>();
        host->renderSettings = SomeSettings();
        host->hasProject = c.hasProject;
        EXPECT_EQ(ZvTest::RunCommand(c.id, host, c.path), Lines{c.reply});
        EXPECT_EQ(host->renderSettings, SomeSettings());
        EXPECT_EQ(host->Count("set settings"), 0);
        ExpectOnFrameThread(*host);
    }
    EXPECT_FALSE(boost::filesystem::exists(missing));
}
