#include "platform/dvid/DVIDImageService.h"

#include "online/Service.h"
#include "support/http/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using DVID::DVIDConfig;
using DVID::DVIDImageService;
using ZvTest::HttpExchange;
using ZvTest::HttpReply;

namespace
{
// A 12 x 10 x 8 volume of 8-bit voxels at the origin, as a DVID server keeps it;
// voxels outside it read as 0.
constexpr int kX = 12, kY = 10, kZ = 8;

uint8_t Voxel(int64_t x, int64_t y, int64_t z)
{
    if (x < 0 || y < 0 || z < 0 || x >= kX || y >= kY || z >= kZ)
        return 0;
    return uint8_t((x + kX * y + kX * kY * z) * 7 % 251 + 1);
}

HttpReply Answer(int status, std::string body)
{
    HttpReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = "application/octet-stream";
    return reply;
}

// Answers "<...>/raw/0_1_2/<size>/<offset>" with the box, x fastest; anything else 400.
HttpReply RawBox(const HttpExchange& exchange)
{
    const size_t raw = exchange.target.find("/raw/0_1_2/");
    if (raw == std::string::npos)
        return Answer(400, "bad request");
    std::string rest = exchange.target.substr(raw + 11);
    for (char& c : rest)
        if (c == '_' || c == '/')
            c = ' ';
    std::istringstream numbers(rest);
    int64_t sx = 0, sy = 0, sz = 0, ox = 0, oy = 0, oz = 0;
    if (!(numbers >> sx >> sy >> sz >> ox >> oy >> oz) || sx <= 0 || sy <= 0 || sz <= 0)
        return Answer(400, "bad box");
    HttpReply reply = Answer(200, "");
    for (int64_t z = 0; z < sz; ++z)
        for (int64_t y = 0; y < sy; ++y)
            for (int64_t x = 0; x < sx; ++x)
                reply.body += char(Voxel(ox + x, oy + y, oz + z));
    return reply;
}

struct Slice
{
    int width;
    int height;
    std::array<int, 3> centre;
    std::array<double, 3> axis1;
    std::array<double, 3> axis2;
};

// The nearest-neighbour image of a slice, straight from the volume.
std::vector<uint8_t> Reference(const Slice& s)
{
    std::vector<uint8_t> image;
    for (int j = 0; j < s.height; ++j)
        for (int i = 0; i < s.width; ++i)
        {
            int64_t v[3];
            for (size_t k = 0; k < 3; ++k)
                v[k] = int64_t(std::floor(s.centre[k] + (i - s.width / 2) * s.axis1[k] +
                                          (j - s.height / 2) * s.axis2[k] + 0.5));
            image.push_back(Voxel(v[0], v[1], v[2]));
        }
    return image;
}

class DVIDImageServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WebUtils::Service::GetInstance().Init(2);
        m_server.HandleOthers(RawBox);
    }
    void TearDown() override { WebUtils::Service::GetInstance().Shutdown(); }

    DVIDImageService Service(const std::string& dataName = "grayscale")
    {
        DVIDConfig config;
        config.server = m_server.Url("");
        config.uuid = "a1b2c3";
        config.dataName = dataName;
        return DVIDImageService(config);
    }

    std::vector<uint8_t> Fetch(DVIDImageService& service, const Slice& s)
    {
        std::vector<uint8_t> image(size_t(s.width) * size_t(s.height));
        service.GetArbitrarySlice(s.width, s.height, s.centre, s.axis1, s.axis2, image.data(), 0);
        return image;
    }

    ZvTest::LoopbackHttpServer m_server;
};

TEST_F(DVIDImageServiceTest, AxisAlignedSlicesAreTheVolumesPlanes)
{
    DVIDImageService service = Service();

    // The z = 3 plane, whole.
    std::vector<uint8_t> plane;
    for (int y = 0; y < kY; ++y)
        for (int x = 0; x < kX; ++x)
            plane.push_back(Voxel(x, y, 3));
    EXPECT_EQ(Fetch(service, {kX, kY, {kX / 2, kY / 2, 3}, {1, 0, 0}, {0, 1, 0}}), plane);
    EXPECT_NE(m_server.Received().back().target.find("/api/node/a1b2c3/grayscale/raw/0_1_2/12_10_1/0_0_3"),
              std::string::npos)
        << m_server.Received().back().target;

    // The x = 4 plane seen along y then z, with an odd width.
    std::vector<uint8_t> side;
    for (int z = 0; z < kZ; ++z)
        for (int y = 1; y < 10; ++y)
            side.push_back(Voxel(4, y, z));
    EXPECT_EQ(Fetch(service, {9, kZ, {4, 5, kZ / 2}, {0, 1, 0}, {0, 0, 1}}), side);
}

TEST_F(DVIDImageServiceTest, ObliqueSlicesAreSampledNearestNeighbour)
{
    DVIDImageService service = Service();
    const Slice cases[] = {
        {7, 5, {6, 5, 4}, {0.6, 0.8, 0.0}, {-0.48, 0.36, 0.8}},
        {10, 6, {5, 4, 3}, {0.8, -0.6, 0.0}, {0.0, 0.0, 1.0}},
        // Reaches out of the volume: the server's zeros come back.
        {16, 4, {6, 5, 4}, {0.0, 0.6, 0.8}, {1.0, 0.0, 0.0}},
    };
    for (const Slice& s : cases)
        EXPECT_EQ(Fetch(service, s), Reference(s)) << s.width << "x" << s.height;
}

TEST_F(DVIDImageServiceTest, NodeAndDataNamesArePercentEncoded)
{
    DVIDConfig config;
    config.server = m_server.Url("/");
    config.uuid = "a1/../b2";
    config.dataName = "grey scale?x";
    DVIDImageService service(config);
    Fetch(service, {2, 2, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}});
    const std::string target = m_server.Received().back().target;
    EXPECT_EQ(target.rfind("/api/node/a1%2F..%2Fb2/grey%20scale%3Fx/raw/0_1_2/", 0), 0u) << target;
}

TEST_F(DVIDImageServiceTest, FailedFetchesThrowAndWriteNothingPastTheImage)
{
    m_server.Handle("/api/node/a1b2c3/missing/raw/0_1_2/2_2_1/0_0_0", [](const HttpExchange&) {
        return Answer(404, "no such data");
    });
    m_server.Handle("/api/node/a1b2c3/long/raw/0_1_2/2_2_1/0_0_0", [](const HttpExchange&) {
        return Answer(200, std::string(64, 'x'));
    });
    m_server.Handle("/api/node/a1b2c3/short/raw/0_1_2/2_2_1/0_0_0", [](const HttpExchange&) {
        return Answer(200, std::string(3, 'x'));
    });
    struct Case
    {
        const char* what;
        std::string server;
        std::string dataName;
        std::array<double, 3> axis2;
        bool reachesServer;
    };
    const Case cases[] = {
        {"axes not orthogonal", m_server.Url(""), "grayscale", {0.01, 1, 0}, false},
        {"status 404", m_server.Url(""), "missing", {0, 1, 0}, true},
        {"longer answer", m_server.Url(""), "long", {0, 1, 0}, true},
        {"shorter answer", m_server.Url(""), "short", {0, 1, 0}, true},
        {"unreachable", "http://127.0.0.1:" + std::to_string(ZvTest::LoopbackHttpServer::ClosedPort()), "grayscale",
         {0, 1, 0}, false},
        {"file scheme", "file:///etc", "grayscale", {0, 1, 0}, false},
    };
    for (const Case& c : cases)
    {
        DVIDConfig config{c.server, "a1b2c3", c.dataName};
        DVIDImageService service(config);
        const size_t before = m_server.Received().size();
        std::vector<uint8_t> image(4 + 8, 0xAB);
        EXPECT_THROW(service.GetArbitrarySlice(2, 2, {1, 1, 0}, {1, 0, 0}, c.axis2, image.data(), 0),
                     std::runtime_error)
            << c.what;
        for (size_t k = 4; k < image.size(); ++k)
            EXPECT_EQ(image[k], 0xAB) << c.what;
        EXPECT_EQ(m_server.Received().size() > before, c.reachesServer) << c.what;
    }
}

TEST(DVIDImageService, AddressesAreHttpOrHttps)
{
    EXPECT_EQ(DVIDImageService::ApiAddress("http://127.0.0.1:8000/"), "http://127.0.0.1:8000/api");
    EXPECT_EQ(DVIDImageService::ApiAddress("HTTPS://example.test"), "HTTPS://example.test/api");
    EXPECT_EQ(DVIDImageService::ApiAddress("127.0.0.1:8000"), "http://127.0.0.1:8000/api");
    for (const char* refused : {"file:///tmp/x", "ftp://127.0.0.1", "gopher://127.0.0.1"})
        EXPECT_THROW(DVIDImageService::ApiAddress(refused), std::runtime_error) << refused;
}
} // namespace
