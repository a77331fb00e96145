#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

namespace ProjectIO
{
// The user's key for projects encrypted with a custom key: "encryptionKey.txt" in
// the machine-wide program data folder, exactly 32 bytes of any value.
constexpr const char* kCustomKeyFileName = "encryptionKey.txt";
constexpr size_t kCustomKeyLength = 32;

bool CustomKeyFileExists();
// Reads the key file, at most one byte more than a key, so a longer file is seen
// as such without being loaded. Logs a warning when others than its owner may read
// it. False when it cannot be read.
bool ReadCustomKeyFile(std::string& bytes);
} // namespace ProjectIO
