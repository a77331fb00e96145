#include "SampleVolume.h"

#include "support/FileText.h"
#include "support/FirstRun.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <string>

// Scripts written as README.md shows, run as a new user runs them: a home that holds
// nothing yet, the script in a folder of its own, the module through PYTHONPATH alone.
namespace
{
class FirstRunScriptTest : public ::testing::Test
{
protected:
    boost::filesystem::path UserSettings() const { return m_run.Home() / ".local/share/Zovista/config.xml"; }

    // A small project converted by the zovista program itself, in the fresh home.
    std::string ConvertedProject()
    {
        std::string error;
        const boost::filesystem::path stack = m_dir.Path() / "stack.tif";
        EXPECT_TRUE(WriteSampleVolume(stack.string(), glm::ivec3(48, 48, 16), 3, error)) << error;
        const boost::filesystem::path projects = m_run.Home() / "ZovistaProjects";
        const auto convert =
            m_run.Run(ZV_ZOVISTA_EXE, {"convert", stack.string(), "--out", projects.string(), "--name", "Blobs"});
        EXPECT_TRUE(convert.Succeeded()) << convert.Describe();
        return (projects / "Blobs").string();
    }

    ZvTest::TempDir m_dir;
    ZvTest::FirstRun m_run{m_dir.Path()};
};
} // namespace

// The archive comes from beside the engine's library, whatever folder the script runs in.
TEST_F(FirstRunScriptTest, AnEngineStartedFromTheUsersOwnFolderDrawsTheRoom)
{
    const auto result = m_run.RunPython(R"(
import pyzovista as zv
driver = zv.ExecutionDriver()
print("started", driver.Initialize(False))
driver.GetApp().GenerateCubeMap()
for name in ("xp.tga", "xn.tga", "yp.tga", "yn.tga", "zp.tga", "zn.tga"):
    data = open(name, "rb").read()[18:]
    pixels = len(data) // 3
    drawn = sum(1 for i in range(0, len(data), 3) if data[i:i + 3] != b"\0\0\0")
    print(name, "drawn" if drawn * 2 > pixels else "empty", drawn, pixels)
driver.Terminate()
)");
    ASSERT_TRUE(result.Succeeded()) << result.Describe();
    EXPECT_NE(result.out.find("started 0\n"), std::string::npos) << result.out;
    for (const char* face : {"xp.tga", "xn.tga", "yp.tga", "yn.tga", "zp.tga", "zn.tga"})
        EXPECT_NE(result.out.find(std::string(face) + " drawn"), std::string::npos) << result.Describe();
    EXPECT_EQ(result.err.find("no resource archive"), std::string::npos) << result.err;
}

// A vendor reader's library named in the user's settings is used, and reading the
// settings leaves the user's file as it was, byte for byte.
TEST_F(FirstRunScriptTest, ReadingSettingsUsesTheUsersFileAndLeavesItAsItWas)
{
    const std::string settings = "<?xml version=\"1.0\"?>\n<config>\n"
                                 "\t<int name=\"skyboxID\" value=\"3\" />\n"
                                 "\t<string name=\"avatarName\" value=\"Ada\" />\n"
                                 "\t<string name=\"nd2ReadLibrary\" value=\"" ZV_TEST_ND2_LIBRARY "\" />\n"
                                 "</config>\n";
    boost::filesystem::create_directories(UserSettings().parent_path());
    ZvTest::WriteFile(UserSettings(), settings);

    const auto result = m_run.RunPython(R"(
import pyzovista as zv
size = zv.OpenNd2("cells.nd2").GetSize()
print("size", size.x, size.y, size.z)
print("library", zv.ConfigManager.GetStringVariable("nd2ReadLibrary"))
print("avatar", zv.ConfigManager.GetStringVariable("avatarName"))
)");
    ASSERT_TRUE(result.Succeeded()) << result.Describe();
    EXPECT_NE(result.out.find("size 3 2 2\n"), std::string::npos) << result.Describe();
    EXPECT_NE(result.out.find("library " ZV_TEST_ND2_LIBRARY "\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("avatar Ada\n"), std::string::npos) << result.out;
    EXPECT_EQ(ZvTest::ReadFile(UserSettings()), settings);
}

// Without a started engine the clients of the HTTP layer still run their requests:
// an address where nothing listens fails within seconds, a live server answers.
TEST_F(FirstRunScriptTest, ServerClientsOfABareScriptAnswerWithinSeconds)
{
    const auto result = m_run.RunPython(R"(
import socket, subprocess, sys, time
import pyzovista as zv

# The catalogue, a server of its own as the user's would be, on a port it picked.
CATALOGUE = """
import http.server, json
class Catalogue(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = json.dumps({"id": 5, "title": "Cells at " + self.path, "is_active": True}).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Catalogue)
print(server.server_address[1], flush=True)
server.serve_forever()
"""
catalogue = subprocess.Popen([sys.executable, "-c", CATALOGUE], stdout=subprocess.PIPE, text=True)
port = int(catalogue.stdout.readline())
closed = socket.socket()
closed.bind(("127.0.0.1", 0))
closedPort = closed.getsockname()[1]

zv.ConfigManager.SetStringVariable("bossDBApiUrl", "http://127.0.0.1:%d" % closedPort)
start = time.monotonic()
print("collections", list(zv.BossDBReader().GetCollections()), "%.0f" % (time.monotonic() - start))

zv.ConfigManager.SetStringVariable("presentationCatalogueAddress", "http://127.0.0.1:%d/presentations/" % port)
start = time.monotonic()
entry = zv.PresentationsDataSupplier().GetPresentation(5)
print("presentation", entry.id, entry.title, "%.0f" % (time.monotonic() - start))
catalogue.kill()
catalogue.wait()
)",
                                        {}, std::chrono::seconds(60));
    ASSERT_TRUE(result.Succeeded()) << result.Describe();
    EXPECT_NE(result.out.find("collections []"), std::string::npos) << result.Describe();
    EXPECT_NE(result.out.find("presentation 5 Cells at /presentations/presentation/5"), std::string::npos) << result.Describe();
}

// A host that drives the frames itself closes the project from its own thread; the
// close takes effect at the next frame, on the thread that owns the GPU objects.
TEST_F(FirstRunScriptTest, AHostClosesProjectsBetweenFramesAndTheEngineGoesOn)
{
    const std::string project = ConvertedProject();
    const auto result = m_run.RunPython(R"(
import sys
import pyzovista as zv
driver = zv.ExecutionDriver()
print("started", driver.RunAsync(False, False, False))
app = driver.GetApp()

def frames(count):
    for _ in range(count):
        driver.RequestUpdate()
        driver.Wait()

def opened(limit=600):
    for _ in range(limit):
        frames(1)
        if app.GetCore().GetCurrentProject() is not None:
            return True
    return False

for close in ("CloseOpenedProject", "OpenProjectList"):
    print(close, "opens", app.OpenProjectByPath(sys.argv[1]), opened())
    frames(3)
    getattr(app, close)()
    frames(2)
    print(close, "left open", app.GetCore().GetCurrentProject() is not None)
driver.Terminate()
print("ended")
)",
                                        {project}, std::chrono::seconds(300));
    ASSERT_TRUE(result.Succeeded()) << result.Describe();
    EXPECT_NE(result.out.find("started 0\n"), std::string::npos) << result.out;
    for (const std::string close : {"CloseOpenedProject", "OpenProjectList"})
    {
        EXPECT_NE(result.out.find(close + " opens True True\n"), std::string::npos) << result.Describe();
        EXPECT_NE(result.out.find(close + " left open False\n"), std::string::npos) << result.Describe();
    }
    EXPECT_NE(result.out.find("ended\n"), std::string::npos) << result.Describe();
}
