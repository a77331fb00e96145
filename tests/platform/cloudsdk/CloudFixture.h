#pragma once

#include "platform/cloudsdk/ClientConfiguration.h"
#include "platform/cloudsdk/Credentials.h"
#include "platform/cloudsdk/S3Client.h"
#include "support/http/LoopbackObjectStore.h"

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
