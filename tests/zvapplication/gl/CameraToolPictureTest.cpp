#include "HandToolPictureFixture.h"

#include "capture/CaptureManager.h"
#include "capture/FrameCallbackReceiver.h"
#include "core/Core.h"
#include "datalibraries/CardManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "inworld/ConfirmationPrompt.h"
#include "menustates/MenuStateMachine.h"
#include "room/RoomManager.h"
#include "tqframework/tqfbo.h"
#include "support/LogCapture.h"
#include "support/ProgramOutput.h"
#include "support/ScopedEnvironmentVariable.h"
#include "taskmanager/taskmanager.h"
#include "toolchain/Toolchain.h"
#include "toolchain/components/cameratool/CameraToolLogic.h"
#include "tqframework/tqgui/GUILoader.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
// The photo's rows as another program decodes its PNG file: top row first.
std::string UprightRows(const Raster& photo)
{
    const glm::ivec3 size = photo.GetSize();
    const size_t row = size_t(size.x) * 3;
    std::string rows;
    for (int y = size.y - 1; y >= 0; --y)
        rows.append(reinterpret_cast<const char*>(photo.GetScanLinePtr(y, 0, true)), row);
    return rows;
}

// The largest difference of the mean values of 32 x 32 pixel blocks of two upright
// RGB pictures of the photo's size.
double LargestBlockDifference(const std::string& a, const std::string& b)
{
    constexpr int kBlock = 32;
    const int width = CameraToolLogic::kPhotoWidth;
    const int height = CameraToolLogic::kPhotoHeight;
    double largest = 0.0;
    for (int by = 0; by < height / kBlock; ++by)
        for (int bx = 0; bx < width / kBlock; ++bx)
        {
            double sum = 0.0;
            for (int y = by * kBlock; y < (by + 1) * kBlock; ++y)
                for (int x = bx * kBlock * 3; x < (bx + 1) * kBlock * 3; ++x)
                {
                    const size_t at = size_t(y) * size_t(width) * 3 + size_t(x);
                    sum += double(uint8_t(a[at])) - double(uint8_t(b[at]));
                }
            largest = std::max(largest, std::abs(sum) / (kBlock * kBlock * 3));
        }
    return largest;
}

// The opened project with the camera tool in the right hand of Core's toolchain.
class CameraToolPictureTest : public ZvTest::HandToolPictureFixture
{
protected:
    void SetUp() override
    {
        HandToolPictureFixture::SetUp();
        m_pictures.emplace("XDG_PICTURES_DIR", (m_dir / "pictures").string());
    }
    void TearDown() override
    {
        TaskManager::GetInstance().WaitUntilIdle();
        TaskManager::GetInstance().RunMainThreadJobs();
        HandToolPictureFixture::TearDown();
        GUILoader::GetInstance().SetSearchPath("");
        m_pictures.reset();
    }

    // The frame's drawing, without what the tools drew before it.
    void Draw()
    {
        m_app.GetCore()->GetGeometryRenderer()->Clear(false);
        m_app.DrawAll();
    }

    std::optional<ZvTest::ScopedEnvironmentVariable> m_pictures;
};

TEST_F(CameraToolPictureTest, APhotoOfTheOpenedProjectShowsOnTheTVAndIsSavedAsItsViewWithACard)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    StartToolchain(TQ::VR::Vive, true);
    // The menus load their panels, the prompt among them, with the toolchain.
    GUILoader::GetInstance().SetSearchPath("Menus/");
    m_app.GetCore()->GetMenuStateMachine()->SetToolchain(m_toolchain);
    const std::shared_ptr<Tool> tool = m_toolchain->SetSecondaryTool("CameraTool");
    ASSERT_NE(tool, nullptr);
    CameraToolLogic* logic = tool->GetComponent<CameraToolLogic>();
    ASSERT_NE(logic, nullptr);
    m_app.SetScreenViewportSize({kPictureSize, kPictureSize, kPictureSize, kPictureSize});

    Trigger(m_right, true);
    ASSERT_TRUE(logic->IsViewfinderOn());
    Trigger(m_right, false);
    m_toolchain->Update(0.016f);
    CaptureManager* capture = m_app.GetCore()->GetCaptureManager();
    ASSERT_TRUE(capture->HasCaptureReceiver());
    Draw();
    capture->Update(0.016f);
    m_toolchain->Update(0.016f);
    ASSERT_TRUE(logic->IsPhotoHeld());

    // The reference: the same view rendered off the screen at the photo's size, before
    // the prompt shows.
    std::vector<Raster> references;
    capture->SetReciever(std::make_shared<FrameCallbackReceiver>(
        glm::ivec2(CameraToolLogic::kPhotoWidth, CameraToolLogic::kPhotoHeight), false,
        [&references](Raster frame) { references.push_back(frame); }));
    Draw();
    capture->Update(0.016f);
    ASSERT_EQ(references.size(), 1u);
    const Raster& reference = references[0];
    // The volume is in the picture.
    const uint8_t* middleRow = reference.GetScanLinePtr(CameraToolLogic::kPhotoHeight / 2, 0, true);
    EXPECT_GT(int(middleRow[CameraToolLogic::kPhotoWidth / 2 * 3]), 20);

    m_toolchain->Update(0.016f);
    ConfirmationPrompt* prompt = m_app.GetCore()->GetConfirmationPrompt();
    ASSERT_TRUE(prompt->GetIsShowing());
    ASSERT_NE(prompt->GetIcon(), nullptr);

    // "Show on TV": the room's TV takes the photo.
    RoomManager* room = m_app.GetCore()->GetRoom();
    ASSERT_NE(room, nullptr);
    logic->ShowPhotoOnTV();
    EXPECT_EQ(room->GetDisplayState(), 1);
    EXPECT_EQ(room->GetTVFrameBuffer().GetSize(),
              glm::ivec2(CameraToolLogic::kPhotoWidth, CameraToolLogic::kPhotoHeight));

    ZvTest::LogCapture quiet;
    logic->SavePhoto();
    TaskManager::GetInstance().WaitUntilIdle();
    TaskManager::GetInstance().RunMainThreadJobs();
    EXPECT_FALSE(CameraToolLogic::IsPhotoPending());
    std::vector<boost::filesystem::path> files;
    for (const auto& entry : boost::filesystem::recursive_directory_iterator(m_dir / "pictures" / "Zovista"))
        if (entry.path().extension() == ".png")
            files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    const std::string decoded =
        ZvTest::ProgramOutput("ffmpeg -v error -i '" + files[0].string() + "' -f rawvideo -pix_fmt rgb24 -");
    const std::string expected = UprightRows(reference);
    ASSERT_EQ(decoded.size(), expected.size());
    // The renders jitter their rays from frame to frame: the pictures agree block by
    // block, not pixel by pixel (1 to 3.4 levels apart over many runs). A photo flipped
    // upside down misses by 37, one shifted by 16 pixels by 45.
    EXPECT_LE(LargestBlockDifference(decoded, expected), 8.0) << "the saved photo is the view";
    const ProjectCards cards = m_app.GetCore()->GetCardManager()->GetProjectCards(m_project->GetProjectName());
    EXPECT_EQ(cards.size(), 1u);
}
} // namespace
