#pragma once

#include "misc/Base64.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <array>
#include <string>

namespace ZvTest
{
inline std::string B64(const unsigned char* data, size_t size)
{
    return Base64Encode(data, static_cast<unsigned int>(size));
}

// A signing authority of the test's own: its public key is what the engine trusts.
struct Authority
{
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey{};

    Authority()
    {
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(publicKey.data(), secretKey.data());
    }

    // The four fields of a signature file answering the request text.
    std::array<std::string, 4> Answer(const std::string& request) const
    {
        const std::string digest = Base64Decode(request.substr(0, request.find(':')));
        const std::string projectKey = Base64Decode(request.substr(request.find(':') + 1));
        std::array<unsigned char, crypto_sign_BYTES> signature{};
        crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(digest.data()),
                             digest.size(), secretKey.data());
        // The file key that the project's private key and our public key agree on.
        std::array<unsigned char, 32> ourScalar{}, theirPoint{}, fileKey{};
        crypto_sign_ed25519_sk_to_curve25519(ourScalar.data(), secretKey.data());
        EXPECT_EQ(crypto_sign_ed25519_pk_to_curve25519(theirPoint.data(),
                                                       reinterpret_cast<const unsigned char*>(projectKey.data())),
                  0);
        EXPECT_EQ(crypto_scalarmult(fileKey.data(), ourScalar.data(), theirPoint.data()), 0);
        return {request.substr(0, request.find(':')), request.substr(request.find(':') + 1),
                B64(signature.data(), signature.size()), B64(fileKey.data(), fileKey.size())};
    }
};

inline std::string Join(const std::array<std::string, 4>& fields)
{
    return fields[0] + ":" + fields[1] + ":" + fields[2] + ":" + fields[3];
}

} // namespace ZvTest
