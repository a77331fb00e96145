#include "zvapplication/zvApplication.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "hostcallback/HostCallback.h"
#include "ddehandler/DDEHandler.h"
#include "online/backend/BackendService.h"
#include "platform/links/LinkSocket.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/http/LoopbackHttpServer.h"
#include "taskmanager/taskmanager.h"
#include "zvapplication/gl/WindowedApplication.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace
{
class RecordingCallback : public IHostCallback
{
public:
    void PerformVoidCallback() override {}
    void PerformVoidCallbackStringArg(const char* text) override { texts.emplace_back(text); }
    std::vector<std::string> texts;
};

// The application with its link socket, a link handler of the test sending to it.
class LinkFrame : public ZvTest::WindowedApplicationTest
{
protected:
    // Sends the text while the application runs its frames.
    void DeliverDuringFrames(const std::string& text)
    {
        std::future<bool> sent = std::async(std::launch::async, [text] {
            std::string error;
            return TQ::Platform::SendLink(std::string(), text, 5000, error);
        });
        while (sent.wait_for(5ms) != std::future_status::ready)
            m_app.Update(0.016f);
        ASSERT_TRUE(sent.get()) << text;
    }
};
} // namespace

TEST_F(LinkFrame, LinksArriveBetweenFramesAndTheChecksRunAtTheEndOfEach)
{
    DDEHandler* links = m_core->GetDDEHandler();
    ASSERT_NE(links, nullptr);
    RecordingCallback callback;
    links->SetGalleryLinkCallback(&callback);
    links->SetGalleryCheckEnabled(true);
    const std::string link = "zovista::gallery::https://example.org/sample?id=7";
    DeliverDuringFrames(link);
    m_app.Update(0.016f);
    EXPECT_EQ(callback.texts, std::vector<std::string>{link});

    // A room code starts its lookup at the end of a frame; the answer is applied in a
    // later one.
    ZvTest::LoopbackHttpServer service;
    service.Handle("/serverApp/findPrivateInstance/ab12cd/", [](const ZvTest::HttpExchange&) {
        ZvTest::HttpReply reply;
        reply.status = 404;
        return reply;
    });
    ConfigManager::SetStringVariable(Backend::kServerAppAddressSetting, service.Url(""));
    ZvTest::ScriptedMessageBoxes boxes;
    DeliverDuringFrames("zovista::ab12cd");
    m_app.Update(0.016f);
    EXPECT_FALSE(DDEHandler::IsPrivateServerLaunchPending());
    TaskManager::GetInstance().WaitUntilIdle();
    m_app.Update(0.016f);
    const std::vector<TQ::Platform::MessageBoxRequest> shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Could not find a server with access code: ab12cd");

    // The application's end closes the socket.
    links->SetGalleryLinkCallback(nullptr);
    m_app.Free();
    std::string error;
    EXPECT_FALSE(TQ::Platform::SendLink(std::string(), "zovista::ab12cd", 1000, error));
}
