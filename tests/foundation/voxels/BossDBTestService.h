#pragma once

#include "support/http/LoopbackHttpServer.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace ZvTest
{
// A BossDB service on the loopback server: the reader's settings point at it (with
// a short retry pause) and the HTTP service runs two workers while it lives. JSON
// documents are served as given; a volume answers cutouts of any box with blosc
// buffers, and refuses boxes of more than a number of voxels with
// the service's code 2000, as the real service does with large cutouts.
class BossDBTestService
{
public:
    static constexpr const char* kToken = "tokenx";

    explicit BossDBTestService(int maxAttempts = 3);
    ~BossDBTestService();

    BossDBTestService(const BossDBTestService&) = delete;
    BossDBTestService& operator=(const BossDBTestService&) = delete;

    // A JSON answer on the path under "/v1".
    void Json(const std::string& path, const std::string& body, int status = 200);
    // An experiment with its coordinate frame (a JSON object's members, without
    // braces) and its channels as (name, datatype) pairs, each of base resolution 0.
    void Experiment(const std::string& collection, const std::string& experiment, const std::string& frameMembers,
                    const std::vector<std::pair<std::string, std::string>>& channels);

    // The sample at a voxel of the served volume.
    using Sample = std::function<uint32_t(int x, int y, int z)>;
    // Serves every cutout under "/v1/cutout/<channelPath>/" of frame 0 from the sample
    // function, with bytesPerVoxel bytes a sample; boxes of more than refuseAbove
    // voxels are refused with code 2000.
    void Volume(const std::string& channelPath, int bytesPerVoxel, Sample sample, int64_t refuseAbove);

    LoopbackHttpServer& Server() { return m_server; }
    // Request targets received so far.
    std::vector<std::string> Targets() const;

    // The dense blosc buffer of a box of the sample function.
    static std::string Compress(glm::ivec3 offset, glm::ivec3 size, int bytesPerVoxel, const Sample& sample);

private:
    struct Served
    {
        int bytesPerVoxel;
        Sample sample;
        int64_t refuseAbove;
    };
    HttpReply Cutout(const HttpExchange& exchange);

    std::mutex m_mutex;
    std::map<std::string, Served> m_volumes;
    // Last, so that it stops answering before the volumes go.
    LoopbackHttpServer m_server;
};
} // namespace ZvTest
