#include "projectfileio/ProjectKeyPair.h"

#include "tqframework/logging/Logging.h"

#include <sodium.h>

#include <algorithm>

namespace ProjectIO
{
namespace
{
void InitSodium()
{
    // Safe to call from several threads and more than once.
    if (sodium_init() < 0)
        LogMessage(LogError, "The cryptography library could not be initialised.");
}

void Clamp(uint8_t* scalar)
{
    scalar[0] &= 248;
    scalar[31] &= 127;
    scalar[31] |= 64;
}
} // namespace

ProjectKeyPair DeriveProjectKeyPair(const ProjectDigest& digest)
{
    InitSodium();
    ProjectKeyPair pair;
    crypto_hash_sha512(pair.privateKey.data(), digest.data(), digest.size());
    Clamp(pair.privateKey.data());
    // The library's own derivation from the same seed gives the public key.
    std::array<uint8_t, crypto_sign_SECRETKEYBYTES> seedAndKey{};
    crypto_sign_seed_keypair(pair.publicKey.data(), seedAndKey.data(), digest.data());
    sodium_memzero(seedAndKey.data(), seedAndKey.size());
    return pair;
}

bool VerifyDigestSignature(const Ed25519Signature& signature, const ProjectDigest& message, const PublicKey& key)
{
    InitSodium();
    return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), key.data()) == 0;
}

bool DeriveSignedFileKey(const PublicKey& makerKey, const ExpandedPrivateKey& privateKey, FileKey& fileKey)
{
    InitSodium();
    std::array<uint8_t, crypto_scalarmult_curve25519_BYTES> montgomery{};
    if (crypto_sign_ed25519_pk_to_curve25519(montgomery.data(), makerKey.data()) != 0)
        return false;
    std::array<uint8_t, crypto_scalarmult_SCALARBYTES> scalar{};
    std::copy_n(privateKey.begin(), scalar.size(), scalar.begin());
    Clamp(scalar.data());
    const bool ok = crypto_scalarmult(fileKey.data(), scalar.data(), montgomery.data()) == 0;
    sodium_memzero(scalar.data(), scalar.size());
    return ok;
}
} // namespace ProjectIO
