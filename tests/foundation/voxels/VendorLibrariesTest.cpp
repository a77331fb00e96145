#include "VendorLibraryScope.h"

#include "configsettings/ConfigManager.h"
#include "foundation/voxels/IIIReader.h"
#include "foundation/voxels/Nd2Reader.h"
#include "foundation/voxels/OlympusReader.h"
#include "platform/nd2sdk/Nd2ReadSdk.h"
#include "platform/olympussdk/OlympusSdk.h"
#include "platform/slidebooksdk/SlideBookSdk.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// The settings name the libraries for the test's length.
class LibrarySettings
{
public:
    LibrarySettings(const std::string& nd2, const std::string& slideBook, const std::string& olympus)
    {
        Set(nd2, slideBook, olympus);
    }
    ~LibrarySettings() { Set("", "", ""); }

private:
    static void Set(const std::string& nd2, const std::string& slideBook, const std::string& olympus)
    {
        ConfigManager::SetStringVariable(VendorLibraries::kNd2LibrarySetting, nd2);
        ConfigManager::SetStringVariable(VendorLibraries::kSlideBookLibrarySetting, slideBook);
        ConfigManager::SetStringVariable(VendorLibraries::kOlympusLibrarySetting, olympus);
    }
};

TEST(VendorLibraries, WithoutALibraryEachFormatSaysWhichIsMissing)
{
    for (const std::string& library : {std::string(), std::string("/nonexistent/libvendor.so")})
    {
        LibrarySettings settings(library, library, library);
        const std::string reason =
            library.empty() ? "no library is set" : "\"/nonexistent/libvendor.so\" could not be loaded";
        struct Case
        {
            const char* name;
            std::function<DataProvider()> open;
        } cases[] = {
            {"ND2 reading library Nd2ReadSdk", [] { return OpenNd2("/data/a.nd2"); }},
            {"SlideBook reading library SBReadFile.dll", [] { return Open3i("/data/a.sld"); }},
            {"Olympus image library Idaldll", [] { return OpenOlympus("/data/a.oir"); }},
        };
        for (const Case& c : cases)
        {
            ZvTest::LogCapture log;
            DataProvider provider = c.open();
            EXPECT_TRUE(log.Contains(std::string("the ") + c.name + " is not installed")) << log.Text();
            EXPECT_TRUE(log.Contains(reason)) << log.Text();
            EXPECT_EQ(provider.GetSize(), glm::ivec3(0));
            EXPECT_NO_THROW(provider.ReadBlock(glm::ivec3(0), glm::ivec3(2), 0));
        }
    }
}

TEST(VendorLibraries, LibraryNamedBySettingIsLoadedAndCalled)
{
    LibrarySettings settings(ZV_TEST_ND2_LIBRARY, "", "");
    ZvTest::LogCapture log;
    Nd2Reader reader;
    reader.OpenFile("/data/a.nd2");
    ASSERT_TRUE(reader.LastOpenFileSucceeded()) << log.Text();
    EXPECT_EQ(reader.GetSize(), glm::ivec3(3, 2, 2));
    const Raster block = reader.ReadBlock(glm::ivec3(1, 1, 1), glm::ivec3(2, 1, 1), 0);
    ASSERT_TRUE(block.Valid());
    EXPECT_EQ(block.GetData()[0], 10 + 3 + 1);
    EXPECT_EQ(block.GetData()[1], 10 + 3 + 2);

    // A library without the other formats' exports is refused by name.
    EXPECT_EQ(LoadOlympusSdk(ZV_TEST_ND2_LIBRARY)->WhyUnavailable(),
              "\"" ZV_TEST_ND2_LIBRARY "\" does not export Initialize");
    EXPECT_EQ(LoadSlideBookSdk(ZV_TEST_ND2_LIBRARY)->WhyUnavailable(),
              "\"" ZV_TEST_ND2_LIBRARY "\" does not export III_NewSBReadFile");
    EXPECT_TRUE(LoadNd2ReadSdk(ZV_TEST_ND2_LIBRARY)->IsAvailable());
}
} // namespace
