#include "executiondriver/gl/WindowTestSupport.h"
#include "support/TempDir.h"

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

// Xlib's macros last: they clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace fs = boost::filesystem;

// The engine library as a LabVIEW program uses it: loaded at run time, started on
// the test's thread and driven through its C functions, frame by frame. Each test
// runs in a process of its own, with its user folders in a temporary folder.
namespace
{
struct Facade
{
    void (*init)() = nullptr;
    void (*update)() = nullptr;
    void (*terminate)() = nullptr;
    void (*toBackground)() = nullptr;
    void (*toForeground)() = nullptr;
    bool (*isGoingToClose)() = nullptr;
    void (*openProject)(const char*) = nullptr;
    bool (*createProject)(const char*, const char*, const char*, bool) = nullptr;
    void (*setCrosshair)(int, int, int, bool) = nullptr;
    int (*getX)() = nullptr;
    int (*getY)() = nullptr;
    int (*getZ)() = nullptr;
    void (*setROI)(int, int, int, int, int, int) = nullptr;

    std::array<int, 3> Crosshair() const { return {getX(), getY(), getZ()}; }
};

constexpr int kFrameLimit = 20000;

class LabViewFacadeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZvTest::KeepDisplayAndGLDriver());
        const std::string home = m_home.Path().string();
        setenv("HOME", home.c_str(), 1);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
            setenv(name, (home + "/" + name).c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (home + "/Documents").c_str(), 1);

        m_library = dlopen(ZV_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << dlerror();
        Find(m_facade.init, "LabViewFacade_Init");
        Find(m_facade.update, "LabViewFacade_Update");
        Find(m_facade.terminate, "LabViewFacade_Terminate");
        Find(m_facade.toBackground, "LabViewFacade_ToBackground");
        Find(m_facade.toForeground, "LabViewFacade_ToForeground");
        Find(m_facade.isGoingToClose, "LabViewFacade_IsGoingToClose");
        Find(m_facade.openProject, "LabViewFacade_OpenProject");
        Find(m_facade.createProject, "LabViewFacade_CreateProject");
        Find(m_facade.setCrosshair, "LabViewFacade_SetCrosshair");
        Find(m_facade.getX, "LabViewFacade_GetCrosshairPositionX");
        Find(m_facade.getY, "LabViewFacade_GetCrosshairPositionY");
        Find(m_facade.getZ, "LabViewFacade_GetCrosshairPositionZ");
        Find(m_facade.setROI, "LabViewFacade_SetROI");
    }

    template <typename Function>
    void Find(Function& function, const char* name)
    {
        function = reinterpret_cast<Function>(dlsym(m_library, name));
        ASSERT_NE(function, nullptr) << name;
    }

    // A numbered series of 8-bit TIFF slices, one file each; the first file's path.
    static std::string WriteTiffSeries(const fs::path& folder, int width, int height, int slices)
    {
        fs::create_directories(folder);
        std::string first;
        for (int z = 0; z < slices; ++z)
        {
            const std::string path = (folder / ("slice_" + std::to_string(100 + z) + ".tif")).string();
            if (first.empty())
                first = path;
            TIFF* tif = TIFFOpen(path.c_str(), "w");
            EXPECT_NE(tif, nullptr) << path;
            if (!tif)
                continue;
            TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
            std::vector<uint8_t> row(size_t(width), 0);
            for (int y = 0; y < height; ++y)
            {
                for (int x = 0; x < width; ++x)
                    row[size_t(x)] = uint8_t(x * 7 + y * 3 + z * 29);
                TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
            }
            TIFFClose(tif);
        }
        return first;
    }

    // One TIFF file of `pages` planes of 8 or 16-bit samples, as libtiff writes it.
    static void WriteStack(const fs::path& path, uint32_t width, uint32_t height, uint32_t pages, uint16_t bits)
    {
        TIFF* tif = TIFFOpen(path.string().c_str(), "w");
        ASSERT_NE(tif, nullptr) << path;
        std::vector<uint8_t> row(size_t(width) * (bits / 8), 0);
        for (uint32_t page = 0; page < pages; ++page)
        {
            TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
            for (uint32_t y = 0; y < height; ++y)
            {
                for (size_t i = 0; i < row.size(); ++i)
                    row[i] = uint8_t(i * 5 + y * 3 + page * 11);
                TIFFWriteScanline(tif, row.data(), y, 0);
            }
            TIFFWriteDirectory(tif);
        }
        TIFFClose(tif);
    }

    // The process id a window's client gave it (_NET_WM_PID), or -1.
    static long WindowProcess(Display* display, Window window)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                               &type, &format, &count, &after, &data) == Success &&
            data && type == XA_CARDINAL && format == 32 && count == 1)
            pid = *reinterpret_cast<long*>(data);
        if (data)
            XFree(data);
        return pid;
    }

    // This process's engine windows: other test programs share the display.
    static std::vector<Window> EngineWindows()
    {
        std::vector<Window> found;
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return found;
        const long self = static_cast<long>(getpid());
        // Another program's window can close between the listing and the questions
        // about it; Xlib's own handler would end this process for that.
        XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0)
            for (unsigned i = 0; i < count; ++i)
            {
                char* name = nullptr;
                if (XFetchName(display, children[i], &name) && name)
                {
                    if (std::string(name) == "Zovista" && WindowProcess(display, children[i]) == self)
                        found.push_back(children[i]);
                    XFree(name);
                }
            }
        if (children)
            XFree(children);
        XSync(display, False);
        XSetErrorHandler(previous);
        XCloseDisplay(display);
        return found;
    }

    // What the window manager's close button sends.
    static void SendCloseRequest(Window window)
    {
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XSync(display, False);
        XCloseDisplay(display);
    }

    static std::string ReadText(const fs::path& path)
    {
        fs::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The text of the project library's index, wherever under the user folders it is.
    std::string LibraryIndex() const
    {
        boost::system::error_code error;
        for (fs::recursive_directory_iterator it(m_home.Path(), error), end; !error && it != end; it.increment(error))
            if (it->path().filename() == "ZovistaProjectsLibrary.json")
                return ReadText(it->path());
        return {};
    }

    ZvTest::TempDir m_home;
    ZvTest::TempDir m_data;
    void* m_library = nullptr;
    Facade m_facade;
};
} // namespace

TEST_F(LabViewFacadeTest, CallsBeforeStartUpDoNothing)
{
    const std::string reference = WriteTiffSeries(m_data.Path() / "tiffs", 8, 8, 2);
    m_facade.update();
    m_facade.toForeground();
    m_facade.toBackground();
    m_facade.openProject(reference.c_str());
    m_facade.setCrosshair(3, 4, 1, true);
    m_facade.setROI(0, 0, 0, 2, 2, 1);
    EXPECT_FALSE(m_facade.isGoingToClose());
    EXPECT_FALSE(m_facade.createProject("Early", m_data.Path().string().c_str(), reference.c_str(), false));
    EXPECT_FALSE(fs::exists(m_data.Path() / "Early"));
    EXPECT_EQ(m_facade.Crosshair(), (std::array<int, 3>{0, 0, 0}));
    m_facade.terminate();
    EXPECT_TRUE(EngineWindows().empty());
}

TEST_F(LabViewFacadeTest, StartsOnceRestartsAfterTerminateAndReportsTheClosedWindow)
{
    m_facade.init();
    m_facade.init();
    m_facade.update();
    EXPECT_EQ(EngineWindows().size(), 1u);

    m_facade.terminate();
    EXPECT_TRUE(EngineWindows().empty());
    m_facade.init();
    m_facade.update();
    const std::vector<Window> windows = EngineWindows();
    ASSERT_EQ(windows.size(), 1u);

    m_facade.toForeground();
    m_facade.update();
    EXPECT_FALSE(m_facade.isGoingToClose());
    SendCloseRequest(windows.front());
    for (int frame = 0; frame < kFrameLimit && !m_facade.isGoingToClose(); ++frame)
        m_facade.update();
    EXPECT_TRUE(m_facade.isGoingToClose());
    m_facade.terminate();
    EXPECT_FALSE(m_facade.isGoingToClose());
}

TEST_F(LabViewFacadeTest, ConvertsATiffFolderOpensTheProjectAndPlacesTheCrosshair)
{
    const std::string reference = WriteTiffSeries(m_data.Path() / "tiffs", 24, 16, 6);
    const fs::path output = m_data.Path() / "projects";
    fs::create_directories(output);
    m_facade.init();

    // Null texts are refused, not read.
    EXPECT_FALSE(m_facade.createProject(nullptr, output.string().c_str(), reference.c_str(), false));
    EXPECT_FALSE(m_facade.createProject("Stack", output.string().c_str(), nullptr, false));
    m_facade.openProject(nullptr);

    testing::internal::CaptureStdout();
    const bool created = m_facade.createProject("Stack", output.string().c_str(), reference.c_str(), false);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(created);
    EXPECT_NE(printed.find("Finished creating project!"), std::string::npos);
    const fs::path projectFile = output / "Stack" / "Stack.zvg";
    EXPECT_TRUE(fs::is_regular_file(projectFile));
    const std::string index = LibraryIndex();
    EXPECT_NE(index.find("\"Stack\""), std::string::npos) << index;
    EXPECT_NE(index.find(projectFile.string()), std::string::npos) << index;

    // No project yet: a crosshair set now is not read back.
    m_facade.setCrosshair(3, 3, 3, true);
    EXPECT_EQ(m_facade.Crosshair(), (std::array<int, 3>{0, 0, 0}));

    m_facade.openProject(projectFile.string().c_str());
    bool opened = false;
    for (int frame = 0; frame < kFrameLimit && !opened; ++frame)
    {
        m_facade.update();
        m_facade.setCrosshair(5, 6, 2, true);
        opened = m_facade.getX() == 5;
    }
    ASSERT_TRUE(opened);

    const std::array<int, 3> voxels[] = {{0, 0, 0}, {5, 6, 2}, {23, 15, 5}, {1, 13, 4}, {17, 2, 3}, {24, 16, 6}};
    for (const std::array<int, 3>& voxel : voxels)
    {
        m_facade.setCrosshair(voxel[0], voxel[1], voxel[2], true);
        m_facade.update();
        EXPECT_EQ(m_facade.Crosshair(), voxel);
    }
    // Hiding keeps the position; the region takes its corners in either order.
    m_facade.setCrosshair(4, 4, 4, false);
    m_facade.setROI(10, 12, 5, 2, 3, 1);
    m_facade.update();
    EXPECT_EQ(m_facade.Crosshair(), (std::array<int, 3>{4, 4, 4}));

    m_facade.terminate();
    EXPECT_EQ(m_facade.Crosshair(), (std::array<int, 3>{0, 0, 0}));
}

// A file beside the reference whose header differs from the reference's is left
// out with a line naming it, as the command line leaves it out, and the project is
// made from the rest.
TEST_F(LabViewFacadeTest, AFileThatIsNotOneVolumeWithTheReferenceIsSkipped)
{
    const fs::path folder = m_data.Path() / "mixed";
    fs::create_directories(folder);
    WriteStack(folder / "u8.tif", 56, 48, 40, 8);
    WriteStack(folder / "u16.tif", 28, 24, 20, 16);
    const fs::path output = m_data.Path() / "projects";
    fs::create_directories(output);
    m_facade.init();

    testing::internal::CaptureStdout();
    const bool created =
        m_facade.createProject("Mixed", output.string().c_str(), (folder / "u8.tif").string().c_str(), false);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(created) << printed;
    EXPECT_NE(printed.find("Skipped u16.tif: planes of 28 x 24, not 56 x 48 like u8.tif.\n"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("Finished creating project!"), std::string::npos) << printed;
    // One brick holds the whole 56 x 48 x 40 stack: the block file's main header (seven
    // little-endian int32 after the magic word and the version) begins with its size.
    fs::ifstream file(output / "Mixed" / "Mixed.zvg", std::ios::binary);
    std::array<unsigned char, 20> head{};
    ASSERT_TRUE(file.read(reinterpret_cast<char*>(head.data()), head.size()));
    const auto field = [&head](size_t i) { return int(head[i]) | int(head[i + 1]) << 8 | int(head[i + 2]) << 16; };
    EXPECT_EQ((std::array<int, 3>{field(8), field(12), field(16)}), (std::array<int, 3>{56, 48, 40}));
    EXPECT_NE(LibraryIndex().find("\"Mixed\""), std::string::npos);
    m_facade.terminate();
}

TEST_F(LabViewFacadeTest, AnUnsupportedFileLeavesNoProjectBehind)
{
    const fs::path folder = m_data.Path() / "lif";
    fs::create_directories(folder);
    const fs::path reference = folder / "scan.lif";
    fs::ofstream(reference) << "not read";
    m_facade.init();

    testing::internal::CaptureStdout();
    const bool created =
        m_facade.createProject("Scan", m_data.Path().string().c_str(), reference.string().c_str(), false);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(created);
    EXPECT_NE(printed.find("Unsupported file type."), std::string::npos) << printed;
    EXPECT_FALSE(fs::exists(m_data.Path() / "Scan"));
    EXPECT_EQ(LibraryIndex().find("\"Scan\""), std::string::npos);
    m_facade.terminate();
}
