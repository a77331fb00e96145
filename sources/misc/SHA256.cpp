#include "misc/SHA256.h"

#include "tqframework/tqfilesystem/FileHandle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
const uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

const uint32_t kInitialState[8] = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

// The buffer and file forms feed the hasher in pieces of this size.
constexpr size_t kChunkSize = 0xFFFF;

uint32_t Rotr(uint32_t x, unsigned n) { return (x >> n) | (x << (32 - n)); }

uint32_t LoadBigEndian(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void StoreBigEndian(uint32_t value, unsigned char* p)
{
    p[0] = static_cast<unsigned char>(value >> 24);
    p[1] = static_cast<unsigned char>(value >> 16);
    p[2] = static_cast<unsigned char>(value >> 8);
    p[3] = static_cast<unsigned char>(value);
}

std::string Hex(const unsigned char* digest)
{
    char text[2 * SHA256::DIGEST_SIZE + 1];
    for (unsigned i = 0; i < SHA256::DIGEST_SIZE; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", digest[i]);
    return std::string(text, 2 * SHA256::DIGEST_SIZE);
}
} // namespace

void SHA256::init()
{
    std::memcpy(m_state, kInitialState, sizeof(m_state));
    m_totalLength = 0;
    m_pendingLength = 0;
}

void SHA256::transform(const unsigned char* message, unsigned int blockCount)
{
    for (unsigned int b = 0; b < blockCount; ++b)
    {
        const unsigned char* block = message + size_t(b) * BLOCK_SIZE;
        uint32_t w[64];
        for (int j = 0; j < 16; ++j)
            w[j] = LoadBigEndian(block + 4 * j);
        for (int j = 16; j < 64; ++j)
        {
            const uint32_t s0 = Rotr(w[j - 15], 7) ^ Rotr(w[j - 15], 18) ^ (w[j - 15] >> 3);
            const uint32_t s1 = Rotr(w[j - 2], 17) ^ Rotr(w[j - 2], 19) ^ (w[j - 2] >> 10);
            w[j] = w[j - 16] + s0 + w[j - 7] + s1;
        }

        uint32_t v[8];
        std::memcpy(v, m_state, sizeof(v));
        for (int j = 0; j < 64; ++j)
        {
            const uint32_t s1 = Rotr(v[4], 6) ^ Rotr(v[4], 11) ^ Rotr(v[4], 25);
            const uint32_t ch = (v[4] & v[5]) ^ (~v[4] & v[6]);
            const uint32_t t1 = v[7] + s1 + ch + kRoundConstants[j] + w[j];
            const uint32_t s0 = Rotr(v[0], 2) ^ Rotr(v[0], 13) ^ Rotr(v[0], 22);
            const uint32_t maj = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
            const uint32_t t2 = s0 + maj;
            v[7] = v[6];
            v[6] = v[5];
            v[5] = v[4];
            v[4] = v[3] + t1;
            v[3] = v[2];
            v[2] = v[1];
            v[1] = v[0];
            v[0] = t1 + t2;
        }
        for (int j = 0; j < 8; ++j)
            m_state[j] += v[j];
    }
}

void SHA256::update(const unsigned char* message, unsigned int length)
{
    const unsigned int fill = std::min(length, BLOCK_SIZE - m_pendingLength);
    if (fill > 0)
        std::memcpy(m_block + m_pendingLength, message, fill);
    if (length < BLOCK_SIZE - m_pendingLength)
    {
        m_pendingLength += length;
        return;
    }

    const unsigned int rest = length - fill;
    const unsigned int wholeBlocks = rest / BLOCK_SIZE;
    const unsigned char* tail = message + fill;
    transform(m_block, 1);
    transform(tail, wholeBlocks);

    const unsigned int left = rest % BLOCK_SIZE;
    if (left > 0)
        std::memcpy(m_block, tail + size_t(wholeBlocks) * BLOCK_SIZE, left);
    m_pendingLength = left;
    m_totalLength += (wholeBlocks + 1) * BLOCK_SIZE;
}

void SHA256::final(unsigned char* digest)
{
    const unsigned int blocks = (m_pendingLength % BLOCK_SIZE) > BLOCK_SIZE - 9 ? 2 : 1;
    const unsigned int paddedLength = blocks * BLOCK_SIZE;
    std::memset(m_block + m_pendingLength, 0, paddedLength - m_pendingLength);
    m_block[m_pendingLength] = 0x80;
    // The bit count in 32 bits: the upper half of the 64-bit field stays zero.
    const uint32_t bitLength = (m_totalLength + m_pendingLength) * 8u;
    StoreBigEndian(bitLength, m_block + paddedLength - 4);
    transform(m_block, blocks);
    for (int i = 0; i < 8; ++i)
        StoreBigEndian(m_state[i], digest + 4 * i);
}

std::string sha256(const std::string& input)
{
    return sha256(input.data(), input.size());
}

std::string sha256(const void* data, size_t length)
{
    SHA256 hasher;
    hasher.init();
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t done = 0; done < length;)
    {
        const size_t chunk = std::min(length - done, kChunkSize);
        hasher.update(bytes + done, static_cast<unsigned int>(chunk));
        done += chunk;
    }
    unsigned char digest[SHA256::DIGEST_SIZE];
    hasher.final(digest);
    return Hex(digest);
}

std::string sha256(TQ::FileHandle file, size_t length)
{
    if (!file.Valid())
        return {};
    const size_t position = file.Tell();
    file.Seek(0);

    SHA256 hasher;
    hasher.init();
    std::vector<char> chunk(std::min(length, kChunkSize));
    bool complete = true;
    for (size_t done = 0; done < length;)
    {
        const size_t want = std::min(length - done, kChunkSize);
        // A short read would leave stale bytes in the chunk: no digest rather than a wrong one.
        if (!file.Read(chunk.data(), want))
        {
            complete = false;
            break;
        }
        hasher.update(reinterpret_cast<const unsigned char*>(chunk.data()), static_cast<unsigned int>(want));
        done += want;
    }
    file.Seek(position);
    if (!complete)
        return {};

    unsigned char digest[SHA256::DIGEST_SIZE];
    hasher.final(digest);
    return Hex(digest);
}
