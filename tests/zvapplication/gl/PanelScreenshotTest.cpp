#include "zvapplication/zvApplication.h"

#include "capture/CaptureManager.h"
#include "configsettings/ConfigManager.h"
#include "datalibraries/CardManager.h"
#include "datalibraries/CardRecord.h"
#include "support/LogCapture.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/events/BasicEvents.h"
#include "vrselector/VRSelector.h"
#include "vrselector/gl/SelectorFakes.h"
#include "zvapplication/gl/WindowedApplication.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <png.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The VR panel's screenshot button in the running application, with Core's capture
// manager and card store.
class PanelScreenshot : public ZvTest::WindowedApplicationTest
{
protected:
    void Press()
    {
        TQ::BasicEvents::GUIAction action;
        action.action = "catalogue";
        m_core->GetVRSelector()->EventReceiver_OnEvent(action);
    }

    // Draws and updates frames, with the background work done between them, until the
    // condition holds; false after 30 frames.
    bool RunUntil(const std::function<bool()>& condition)
    {
        m_app.SetScreenViewportSize({kWindowSize, kWindowSize, kWindowSize, kWindowSize});
        for (int frame = 0; frame < 30; ++frame)
        {
            m_app.DrawAll();
            m_app.Update(0.016f);
            TaskManager::GetInstance().WaitUntilIdle();
            if (condition())
            {
                return true;
            }
        }
        return false;
    }

    std::vector<boost::filesystem::path> Pictures() const
    {
        std::vector<boost::filesystem::path> found;
        const boost::filesystem::path folder = m_environment.Dir().Path() / "home" / "Pictures" / "Zovista";
        if (boost::filesystem::is_directory(folder))
            for (const auto& entry : boost::filesystem::directory_iterator(folder))
                if (entry.path().extension() == ".png")
                    found.push_back(entry.path());
        return found;
    }
};
} // namespace

// Without a project the picture is a PNG of 2560 x 1440 in the pictures folder, as
// libpng reads it.
TEST_F(PanelScreenshot, WithoutAProjectThePictureIsAPngInThePicturesFolder)
{
    ASSERT_EQ(m_core->GetCurrentProject(), nullptr);
    // No sky: the test display's threaded software GL driver now and then keeps two
    // records of its own for a sky drawn into this full-size frame past the window's
    // end, which the leak check would count; the sky is not what is tested here.
    ConfigManager::SetIntVariable("skyboxID", -1);
    Press();
    EXPECT_EQ(m_core->GetVRSelector()->GetMessage(), "Saving image...");
    ASSERT_TRUE(RunUntil([&] { return !Pictures().empty(); }));
    ASSERT_EQ(Pictures().size(), 1u);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, Pictures()[0].string().c_str()), 0) << image.message;
    EXPECT_EQ(image.width, 2560u);
    EXPECT_EQ(image.height, 1440u);
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    EXPECT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0) << image.message;
}

// With a project the card store gains a card of the open project that holds the
// captured picture, and no PNG is written.
TEST_F(PanelScreenshot, WithAProjectTheCardStoreGainsACardWithThePicture)
{
    VoxelProject* project = ZvTest::OpenTinyProject(m_app, m_environment.Dir().Path());
    ASSERT_NE(project, nullptr);
    CardManager* cards = m_core->GetCardManager();
    ASSERT_NE(cards, nullptr);
    ASSERT_TRUE(cards->IsStoreOpen());
    const std::string name = project->GetProjectName();
    const size_t before = cards->GetProjectCards(name).size();

    Press();
    EXPECT_EQ(m_core->GetVRSelector()->GetMessage(), "Saving image...");
    ASSERT_TRUE(RunUntil([&] { return cards->GetProjectCards(name).size() > before; }));
    const ProjectCards after = cards->GetProjectCards(name);
    ASSERT_EQ(after.size(), before + 1);
    bool withPicture = false;
    for (const auto& [id, card] : after)
        withPicture = withPicture || (!card.m_imageDataFull.empty() && card.m_projectName == name);
    EXPECT_TRUE(withPicture);
    const Raster picture = m_core->GetCaptureManager()->GetLastRaster();
    EXPECT_EQ(picture.GetSize().x, 2560);
    EXPECT_EQ(picture.GetSize().y, 1440);
    EXPECT_TRUE(Pictures().empty());
}

// In a headset state the button only says to use the VR camera tool, in red.
TEST_F(PanelScreenshot, InAHeadsetStateTheButtonTakesNoPicture)
{
    VRSelector* selector = m_core->GetVRSelector();
    const auto headsets = std::make_shared<ZvTest::FakeHeadsetFactory>();
    headsets->oculusReady = true;
    selector->SetHeadsetFactory(headsets);
    {
        ZvTest::LogCapture quiet;
        ASSERT_TRUE(selector->TrySetState(VRSelector::Oculus));
    }
    Press();
    EXPECT_EQ(selector->GetMessage(), "Use VR camera tool");
    EXPECT_EQ(selector->GetMessageColor(), VRSelector::kErrorRed);
    EXPECT_FALSE(RunUntil([&] { return !Pictures().empty(); }));
}
