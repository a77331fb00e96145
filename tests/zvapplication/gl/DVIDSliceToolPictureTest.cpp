#include "HandToolPictureFixture.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "online/Service.h"
#include "projectfileio/Project.h"
#include "projects/DVIDGrabber.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "support/http/LoopbackHttpServer.h"
#include "taskmanager/taskmanager.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/components/dvidslicetool/DVIDSliceToolLogic.h"
#include "tqframework/Texture.h"
#include "tqframework/camera/VRWorldTransform.h"

#include <epoxy/gl.h>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

namespace
{
constexpr int kSliceSize = 4;

// The opened project comes from a DVID server on the loopback interface (node "n1",
// data "grey"), with the DVID slice tool in the right hand of Core's toolchain.
class DVIDSliceToolPictureTest : public ZvTest::HandToolPictureFixture
{
protected:
    void SetUp() override
    {
        HandToolPictureFixture::SetUp();
        ConfigManager::SetIntVariable("sliceSizeR", kSliceSize);
        ConfigManager::SetIntVariable("sliceDistR", 0);
        // Every box request gets 4 x 1 x 4 voxels of 1 to 16.
        m_server.HandleOthers([](const ZvTest::HttpExchange&) {
            ZvTest::HttpReply reply;
            for (int i = 1; i <= kSliceSize * kSliceSize; ++i)
                reply.body.push_back(char(i));
            reply.contentType = "application/octet-stream";
            return reply;
        });
        WebUtils::Service::GetInstance().Init(2);
    }
    void TearDown() override
    {
        HandToolPictureFixture::TearDown();
        WebUtils::Service::GetInstance().Shutdown();
        ConfigManager::SetIntVariable("sliceSizeR", 256);
    }
    void PrepareProjectFile(ProjectIO::Project& file) override
    {
        EXPECT_TRUE(file.SetDVIDFields("default", m_server.Url(""), "n1", "grey"));
    }

    ZvTest::LoopbackHttpServer m_server;
};
} // namespace

TEST_F(DVIDSliceToolPictureTest, ATriggerReleaseFetchesTheSliceAtTheHandAndShowsIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    DVIDGrabber* grabber = m_project->GetDVIDGrabber();
    ASSERT_NE(grabber, nullptr);
    ASSERT_TRUE(grabber->IsOpen());
    StartToolchain(TQ::VR::Vive, true);
    {
        ZvTest::LogCapture quiet;
        ASSERT_NE(m_toolchain->SetSecondaryTool("DVIDSliceTool"), nullptr);
    }
    EXPECT_FALSE(m_toolchain->GetActiveTool(m_right)->GetComponent<DVIDSliceToolLogic>()->IsRestricted());

    // The hand at a known room point, unturned: the slice's normal is the project's y
    // axis and its axes its -x and -z, its corner at the hand.
    const TQ::VRWorldTransform& world = *m_app.GetCore()->GetVRWorldTransform();
    const glm::vec3 point(0.1f, 0.2f, 0.3f);
    m_right->SetPose(world.InverseTransformPoint(point), world.InverseTransformMatrix(glm::mat4(1.0f)));
    ITransformation& transformation = *m_project->GetTransformation();
    const glm::mat3 inverse(transformation.GetInverseTransform());
    const glm::vec3 u = glm::normalize(inverse * glm::vec3(-1.0f, 0.0f, 0.0f));
    const glm::vec3 v = glm::normalize(inverse * glm::vec3(0.0f, 0.0f, -1.0f));
    const TransformationRay ray = transformation.TransformRay({point, glm::vec3(0.0f, 1.0f, 0.0f)});
    const glm::vec3 centre = ray.origin + 0.5f * float(kSliceSize) * (u + v);
    ASSERT_NEAR(glm::length(u - glm::vec3(-1, 0, 0)) + glm::length(v - glm::vec3(0, 0, -1)), 0.0f, 1e-5f);

    Trigger(m_right, true);
    Trigger(m_right, false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (grabber->GetCurrentSlice().width == 0 && std::chrono::steady_clock::now() < deadline)
    {
        m_project->Update(0.016f);
        TaskManager::GetInstance().RunMainThreadJobs();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(grabber->GetCurrentSlice().width, kSliceSize) << "the slice arrived";
    EXPECT_TRUE(grabber->IsSliceShown());
    EXPECT_TRUE(grabber->IsSliceAnchored());

    // One box around the slice's voxels: 4 wide along x, one thick along y, 4 deep
    // along z, from the corner opposite the hand (the axes point back).
    const glm::ivec3 c(int(centre.x), int(centre.y), int(centre.z));
    const std::string expected = "/api/node/n1/grey/raw/0_1_2/4_1_4/" + std::to_string(c.x - 1) + "_" +
                                 std::to_string(c.y) + "_" + std::to_string(c.z - 1);
    const std::vector<ZvTest::HttpExchange> received = m_server.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "GET");
    EXPECT_EQ(received[0].target, expected);

    // The slice in the room holds the served voxels.
    std::string read(size_t(kSliceSize * kSliceSize), '\0');
    glBindTexture(GL_TEXTURE_2D, grabber->GetTexture()->GetName());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, read.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    std::sort(read.begin(), read.end());
    std::string served;
    for (int i = 1; i <= kSliceSize * kSliceSize; ++i)
        served.push_back(char(i));
    EXPECT_EQ(read, served);
}
