#include "BossDBTestService.h"

#include "configsettings/ConfigManager.h"
#include "foundation/voxels/BossDBReader.h"
#include "online/Service.h"

#include <blosc.h>

#include <cstdio>
#include <cstring>

namespace ZvTest
{
BossDBTestService::BossDBTestService(int maxAttempts)
{
    ConfigManager::SetStringVariable(BossDBReader::s_apiUrl, m_server.Url("/v1"));
    ConfigManager::SetStringVariable(BossDBReader::s_apiToken, kToken);
    ConfigManager::SetIntVariable(BossDBReader::kMaxAttemptsSetting, maxAttempts);
    ConfigManager::SetIntVariable(BossDBReader::kRetryPauseSetting, 1);
    m_server.HandleOthers([this](const HttpExchange& exchange) { return Cutout(exchange); });
    WebUtils::Service::GetInstance().Init(2);
}

BossDBTestService::~BossDBTestService()
{
    WebUtils::Service::GetInstance().Shutdown();
}

void BossDBTestService::Json(const std::string& path, const std::string& body, int status)
{
    m_server.Handle("/v1" + path, [body, status](const HttpExchange&) {
        HttpReply reply;
        reply.status = status;
        reply.body = body;
        reply.contentType = "application/json";
        return reply;
    });
}

void BossDBTestService::Experiment(const std::string& collection, const std::string& experiment,
                                   const std::string& frameMembers,
                                   const std::vector<std::pair<std::string, std::string>>& channels)
{
    const std::string base = "/collection/" + collection + "/experiment/" + experiment + "/";
    std::string names;
    for (const auto& [name, type] : channels)
    {
        names += (names.empty() ? "\"" : ", \"") + name + "\"";
        Json(base + "channel/" + name, "{\"name\": \"" + name + "\", \"datatype\": \"" + type +
                                           "\", \"base_resolution\": 0}");
    }
    Json(base, "{\"name\": \"" + experiment + "\", \"coord_frame\": \"frame\", \"channels\": [" + names + "]}");
    Json(base + "channel/", "{\"channels\": [" + names + "]}");
    Json("/coord/frame/", "{" + frameMembers + "}");
}

void BossDBTestService::Volume(const std::string& channelPath, int bytesPerVoxel, Sample sample,
                               int64_t refuseAbove)
{
    std::lock_guard lock(m_mutex);
    m_volumes["/v1/cutout/" + channelPath + "/"] = {bytesPerVoxel, std::move(sample), refuseAbove};
}

HttpReply BossDBTestService::Cutout(const HttpExchange& exchange)
{
    HttpReply reply;
    reply.status = 404;
    Served served{};
    std::string ranges;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [prefix, volume] : m_volumes)
            if (exchange.target.rfind(prefix, 0) == 0)
            {
                served = volume;
                ranges = exchange.target.substr(prefix.size());
            }
    }
    glm::ivec3 first(0);
    glm::ivec3 end(0);
    int t0 = 0;
    int t1 = 0;
    if (!served.sample || std::sscanf(ranges.c_str(), "%d:%d/%d:%d/%d:%d/%d:%d/", &first.x, &end.x, &first.y,
                                      &end.y, &first.z, &end.z, &t0, &t1) != 8 || t0 != 0 || t1 != 1)
        return reply;
    const glm::ivec3 size = end - first;
    if (int64_t(size.x) * size.y * size.z > served.refuseAbove)
    {
        reply.status = 400;
        reply.contentType = "application/json";
        reply.body = "{\"code\": 2000, \"message\": \"Cutout request is over 1GB when uncompressed.\"}";
        return reply;
    }
    reply.status = 200;
    reply.contentType = "application/blosc";
    reply.body = Compress(first, size, served.bytesPerVoxel, served.sample);
    return reply;
}

std::vector<std::string> BossDBTestService::Targets() const
{
    std::vector<std::string> targets;
    for (const HttpExchange& exchange : m_server.Received())
        targets.push_back(exchange.target);
    return targets;
}

std::string BossDBTestService::Compress(glm::ivec3 offset, glm::ivec3 size, int bytesPerVoxel, const Sample& sample)
{
    std::string dense;
    for (int z = 0; z < size.z; ++z)
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
            {
                const uint32_t value = sample(offset.x + x, offset.y + y, offset.z + z);
                char bytes[4];
                std::memcpy(bytes, &value, 4);
                dense.append(bytes, static_cast<size_t>(bytesPerVoxel));
            }
    std::string packed(dense.size() + BLOSC_MAX_OVERHEAD, '\0');
    const int written = blosc_compress_ctx(5, BLOSC_SHUFFLE, static_cast<size_t>(bytesPerVoxel), dense.size(),
                                           dense.data(), packed.data(), packed.size(), "lz4", 0, 1);
    packed.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return packed;
}
} // namespace ZvTest
