#include "configsettings/ConfigManager.h"
#include "datalibraries/PresentationsDataSupplier.h"
#include "datalibraries/ViewDataSupplier.h"
#include "misc/Base64.h"
#include "online/Service.h"
#include "online/backend/BackendService.h"
#include "support/JsonText.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempDir.h"
#include "support/http/LoopbackHttpServer.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace
{
std::string ReadWhole(const boost::filesystem::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

ZvTest::HttpReply JsonReply(const std::string& body, int status = 200)
{
    ZvTest::HttpReply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = "text/plain";
    return reply;
}

// The catalogue of both kinds under "/cat/", and the files its entries link to.
class CatalogueSupplierTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WebUtils::Service::GetInstance().Init(2);
        ConfigManager::SetStringVariable(Backend::kPresentationCatalogueSetting, m_server.Url("/cat/"));
        ConfigManager::SetStringVariable(Backend::kViewCatalogueSetting, m_server.Url("/views/"));
        m_server.HandleOthers([](const ZvTest::HttpExchange& exchange) {
            const std::string& target = exchange.target;
            if (target == "/cat/presentation/7" || target == "/views/project/7")
                return JsonReply("{\"id\":7,\"title\":\"Heart\",\"author\":\"Ann\",\"date_submitted\":\"2026-01-02\","
                                 "\"description\":\"cited\",\"hyperlink\":\"http://x/a.zvp\","
                                 "\"thumbnailUrl\":\"http://x/t.png\",\"is_active\":true,\"dataSize\":\"2.5\"}");
            if (target == "/cat/presentation/8")
                return JsonReply("{\"id\":8,\"title\":\"Hidden\",\"is_active\":false,\"dataSize\":\"1\"}");
            if (target == "/views/project/9")
                return JsonReply("{\"id\":9,\"title\":\"NoSize\",\"is_active\":true}");
            if (target == "/views/project/10")
                return JsonReply("{\"id\":10,\"title\":\"Odd\",\"is_active\":true,\"dataSize\":\"lots\"}");
            if (target == "/cat/presentation/11")
                return JsonReply("not json");
            if (target == "/cat/presentation/12")
                return JsonReply("{\"id\":12,\"is_active\":true}", 201);
            if (target == "/cat/presentation/13")
                return ZvTest::HttpReply::Stalled(100);
            if (target == "/data/big")
            {
                ZvTest::HttpReply reply;
                reply.streamLength = 2500000;
                return reply;
            }
            if (target == "/data/error-page")
            {
                ZvTest::HttpReply reply;
                reply.status = 404;
                reply.streamLength = 5000;
                return reply;
            }
            if (target == "/data/empty")
                return JsonReply("");
            if (target == "/files/a%20b.zvp")
                return JsonReply(std::string(300000, 'p'));
            if (target == "/files/t.png")
                return JsonReply("PNG");
            if (exchange.method == "POST" || exchange.method == "DELETE")
                return JsonReply("{}", target.find("404") != std::string::npos ? 404 : 200);
            return JsonReply("", 404);
        });
    }

    void TearDown() override { WebUtils::Service::GetInstance().Shutdown(); }

    std::vector<ZvTest::HttpExchange> Sent(const std::string& prefix) const
    {
        std::vector<ZvTest::HttpExchange> sent;
        for (const ZvTest::HttpExchange& exchange : m_server.Received())
            if (exchange.target.rfind(prefix, 0) == 0)
                sent.push_back(exchange);
        return sent;
    }

    ZvTest::TempDir m_dir;
    ZvTest::LoopbackHttpServer m_server;
};
} // namespace

TEST_F(CatalogueSupplierTest, CreateEntryProbesTheLinkThenSubmitsTheEntry)
{
    PresentationsDataSupplier presentations;
    ZvTest::ScriptedMessageBoxes boxes;
    EXPECT_TRUE(presentations.CreateEntry(m_server.Url("/data/big"), "Heart", "Ann", "about", "ann@ex.com",
                                          "http://x/t.png"));
    ASSERT_EQ(Sent("/data/big").size(), 1u);
    const std::vector<ZvTest::HttpExchange> posts = Sent("/cat/presentation/");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    const Json::Value entry = ZvTest::ParseJson(posts[0].body);
    EXPECT_EQ(entry["dataSize"].asString(), "2.500000");
    EXPECT_EQ(entry["hyperlink"].asString(), m_server.Url("/data/big"));
    EXPECT_EQ(entry["contact"].asString(), "ann@ex.com");
    EXPECT_EQ(entry["thumbnailUrl"].asString(), "http://x/t.png");
    EXPECT_EQ(posts[0].body.back(), '\n');
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Your presentation has been submitted for review.\n");

    // Links that give no data: nothing is submitted.
    ViewDataSupplier views;
    for (const std::string& link :
         {m_server.Url("/data/empty"), m_server.Url("/data/gone"), m_server.Url("/data/error-page"),
          "http://127.0.0.1:" + std::to_string(ZvTest::LoopbackHttpServer::ClosedPort()) + "/x"})
    {
        ZvTest::ScriptedMessageBoxes refused;
        EXPECT_FALSE(views.CreateEntry(link, "t", "a", "d", "c", "u")) << link;
        ASSERT_EQ(refused.Shown().size(), 1u) << link;
        EXPECT_EQ(refused.Shown()[0].text.find("No data was found at the link provided."), 0u) << link;
    }
    EXPECT_TRUE(Sent("/views/").empty());
}

TEST_F(CatalogueSupplierTest, EachOperationUsesItsMethodPathAndHeader)
{
    PresentationsDataSupplier presentations;
    ViewDataSupplier views;
    EXPECT_TRUE(presentations.DeleteEntry(7));
    EXPECT_TRUE(views.SetPublished(7, false));
    EXPECT_TRUE(views.SetPublished(7, true));
    EXPECT_TRUE(presentations.SetPublished(3, true));

    const std::vector<ZvTest::HttpExchange> received = m_server.Received();
    ASSERT_GE(received.size(), 4u);
    EXPECT_EQ(received[0].method, "DELETE");
    EXPECT_EQ(received[0].target, "/cat/presentation/7");
    EXPECT_EQ(received[1].method, "POST");
    EXPECT_EQ(received[1].target, "/views/unpublishProject/7");
    EXPECT_EQ(received[2].target, "/views/publishProject/7");
    EXPECT_EQ(received[3].target, "/cat/publishPresentation/3");
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(received[i].Header("Authorization"), "Bearer") << i;
        EXPECT_EQ(received[i].CountHeader("Authorization"), 1u) << i;
        EXPECT_TRUE(received[i].body.empty()) << i;
    }
    // A refusal of the catalogue is a failure.
    EXPECT_FALSE(presentations.DeleteEntry(404));
    EXPECT_FALSE(views.SetPublished(404, true));
}

TEST_F(CatalogueSupplierTest, RecordsAreFilledOnlyFromActiveEntries)
{
    PresentationsDataSupplier presentations;
    const PresentationEntry heart = presentations.GetPresentation(7);
    EXPECT_EQ(heart.id, 7);
    EXPECT_EQ(heart.title, "Heart");
    EXPECT_EQ(heart.author, "Ann");
    EXPECT_EQ(heart.creationDateString, "2026-01-02");
    EXPECT_EQ(heart.description, "cited");
    EXPECT_EQ(heart.dataURL, "http://x/a.zvp");
    EXPECT_EQ(heart.thumbnailURL, "http://x/t.png");
    EXPECT_TRUE(heart.published);
    EXPECT_FLOAT_EQ(heart.dataSizeMB, 2.5f);

    // Inactive, not JSON, another status, missing: all empty.
    for (const int32_t id : {8, 11, 12, 99})
    {
        const PresentationEntry empty = presentations.GetPresentation(id);
        EXPECT_EQ(empty.id, 0) << id;
        EXPECT_EQ(empty.title, "") << id;
        EXPECT_FALSE(empty.published) << id;
        EXPECT_EQ(empty.dataSizeMB, 0.0f) << id;
    }

    ViewDataSupplier views;
    const ViewProject view = views.GetViewProject(7);
    EXPECT_EQ(view.projectName, "Heart");
    EXPECT_EQ(view.citation, "cited");
    EXPECT_EQ(view.thumbnailData, "");
    const ViewProject noSize = views.GetViewProject(9);
    EXPECT_EQ(noSize.projectName, "NoSize");
    EXPECT_EQ(noSize.dataSizeMB, 0.0f);
    EXPECT_TRUE(noSize.published);
    EXPECT_EQ(views.GetViewProject(10).dataSizeMB, 0.0f);
}

TEST_F(CatalogueSupplierTest, DownloadsEncodeSpacesWriteTheFileAndResetThePercentage)
{
    PresentationsDataSupplier presentations;
    const boost::filesystem::path destination = m_dir / "out.zvp";
    EXPECT_TRUE(presentations.DownloadPresentation(m_server.Url("/files/a b.zvp"), destination));
    EXPECT_EQ(ReadWhole(destination), std::string(300000, 'p'));
    EXPECT_EQ(presentations.GetDownloadPercentage(), 0);
    EXPECT_EQ(Sent("/files/").back().target, "/files/a%20b.zvp");

    ViewDataSupplier views;
    EXPECT_FALSE(views.DownloadProject(m_server.Url("/files/none.zvp"), m_dir / "none.zvp"));
    EXPECT_FALSE(boost::filesystem::exists(m_dir / "none.zvp"));

    EXPECT_EQ(presentations.GetThumbnail(m_server.Url("/files/t.png")), "UE5H");
    EXPECT_EQ(presentations.GetThumbnail(m_server.Url("/files/missing.png")), "");
}

TEST_F(CatalogueSupplierTest, AWithdrawnRequestEndsTheWaitWithTheFailureResult)
{
    PresentationsDataSupplier presentations;
    // Shut down while the answer is awaited: the wait ends with the empty record.
    std::thread closer([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        WebUtils::Service::GetInstance().Shutdown();
    });
    EXPECT_EQ(presentations.GetPresentation(13).id, 0);
    closer.join();
    // The service is gone: the request is withdrawn unrun and the wait ends at once.
    WebUtils::Service::GetInstance().Shutdown();
    EXPECT_FALSE(presentations.DeleteEntry(7));
    EXPECT_EQ(presentations.GetPresentation(7).id, 0);
    EXPECT_EQ(presentations.GetThumbnail(m_server.Url("/files/t.png")), "");
    WebUtils::Service::GetInstance().Init(2);
}
