#pragma once

#include "projectfileio/FileKey.h"
#include "projectfileio/SigningKeys.h"

#include <array>
#include <cstdint>

namespace ProjectIO
{
// An Ed25519 private key in its expanded form: the clamped secret scalar, then the
// second half of the seed's SHA-512.
using ExpandedPrivateKey = std::array<uint8_t, 64>;
using Ed25519Signature = std::array<uint8_t, 64>;

// The key pair that belongs to a project: derived from its digest as the seed, so
// the same contents always give the same pair.
struct ProjectKeyPair
{
    PublicKey publicKey{};
    ExpandedPrivateKey privateKey{};
};

ProjectKeyPair DeriveProjectKeyPair(const ProjectDigest& digest);

// Whether the signature of the 32-byte message verifies under the public key.
bool VerifyDigestSignature(const Ed25519Signature& signature, const ProjectDigest& message, const PublicKey& key);

// The file key of a block file signed by the maker: X25519 of the clamped scalar of
// the project's private key and the maker's public key as a Montgomery point.
// False when the public key is not a usable point.
bool DeriveSignedFileKey(const PublicKey& makerKey, const ExpandedPrivateKey& privateKey, FileKey& fileKey);
} // namespace ProjectIO
