#pragma once

#include "projectfileio/FileKey.h"

#include <array>
#include <cstdint>
#include <string>

namespace ProjectIO
{
using PublicKey = std::array<uint8_t, 32>;

// Settings that hold the keys of sealed projects. Their defaults are the working
// key text below; "DefaultVarConfig.xml" carries the same values.
// The signing authority's Ed25519 public key as Base64 (44 characters). It
// verifies signature files and the signatures in block files signed by the maker.
constexpr const char* kAuthorityKeySetting = "projectSigningAuthorityKey";
// The key text of self-signed projects; its first 32 characters are their file key.
constexpr const char* kSelfSigningKeySetting = "projectSelfSigningKey";

// The working key text: 44 characters of Base64, built once per process from the
// text stored in the program.
std::string GetBuiltInKeyText();

// The authority's public key from its setting; the built-in key when the setting
// is empty or does not decode to 32 bytes (a warning is logged, never the text).
PublicKey GetAuthorityPublicKey();
// The file key of self-signed projects from its setting; the built-in key when the
// setting holds fewer than 32 characters.
FileKey GetSelfSigningFileKey();
} // namespace ProjectIO
