#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace TQ
{
class FileHandle;
}

// Incremental SHA-256. The padding's length field holds the message length in bits
// modulo 2^32 (its upper four bytes stay zero), so digests of messages of 512 MiB
// or more differ from the standard's; stored digests of large files rely on it.
// Shorter messages give the standard digest.
class SHA256
{
public:
    static constexpr unsigned int DIGEST_SIZE = 32;

    void init();
    void update(const unsigned char* message, unsigned int length);
    // Writes the 32-byte digest; init must be called again before the next message.
    void final(unsigned char* digest);

protected:
    void transform(const unsigned char* message, unsigned int blockCount);

    static constexpr unsigned int BLOCK_SIZE = 64;

    uint32_t m_totalLength = 0;   // bytes compressed in whole blocks, modulo 2^32
    uint32_t m_pendingLength = 0; // bytes waiting in m_block
    unsigned char m_block[2 * BLOCK_SIZE] = {};
    uint32_t m_state[8] = {};
};

// The digest as 64 lower-case hex digits.
std::string sha256(const std::string& input);
std::string sha256(const void* data, size_t length);
// The digest of the file's first length bytes, read from its start in bounded
// chunks; the file's position is restored. A file that cannot give all length
// bytes gives the empty text.
std::string sha256(TQ::FileHandle file, size_t length);
