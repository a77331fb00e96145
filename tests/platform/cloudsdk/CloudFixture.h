#pragma once

#include "platform/cloudsdk/ClientConfiguration.h"
#include "platform/cloudsdk/Credentials.h"
#include "platform/cloudsdk/S3Client.h"
#include "support/http/LoopbackObjectStore.h"

#include <boost/filesystem/path.hpp>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

// The test's credentials and a loopback store that checks every signature for them.
struct CloudFixture
{
    static constexpr const char* kBucket = "user-data";

    CloudSdk::Credentials credentials{"AKTEST", "secret/with+signs", "session-token-1"};
    ZvTest::LoopbackObjectStore store{credentials.accessKeyId, credentials.secretKey, credentials.sessionToken};

    CloudSdk::ClientConfiguration Config() const
    {
        CloudSdk::ClientConfiguration config;
        config.endpoint = store.Endpoint();
        return config;
    }

    std::shared_ptr<CloudSdk::S3Client> Client() const
    {
        return std::make_shared<CloudSdk::S3Client>(credentials, Config());
    }

    bool AllSigned() const
    {
        for (const auto& seen : store.Requests())
            if (!seen.signatureValid)
                return false;
        return !store.Requests().empty();
    }
};

// Bytes that differ from their neighbours, so that a misplaced part shows.
inline std::string CloudPattern(size_t size)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
    return data;
}

inline void WriteCloudFile(const boost::filesystem::path& path, const std::string& data)
{
    std::ofstream(path.string(), std::ios::binary) << data;
}

inline std::string ReadCloudFile(const boost::filesystem::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
