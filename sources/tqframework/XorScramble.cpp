#include "tqframework/XorScramble.h"

#include "tqframework/tqassert.h"

#include <xxhash.h>

#include <cstring>

namespace
{
// Seeds of the XXH64 hashes that turn a text key into the generator state. They
// are part of the algorithm: every scrambled file and message depends on them.
constexpr uint64_t s_textKeySeedA = 0x3C6EF372FE94F82Bull;
constexpr uint64_t s_textKeySeedB = 0xA54FF53A5F1D36F1ull;

class XorShift128Plus
{
public:
    XorShift128Plus(uint64_t s0, uint64_t s1) : m_s0(s0), m_s1(s1) {}

    uint64_t Next()
    {
        uint64_t a = m_s0;
        const uint64_t b = m_s1;
        m_s0 = b;
        a ^= a << 23;
        m_s1 = a ^ b ^ (a >> 17) ^ (b >> 26);
        return m_s1 + b;
    }

private:
    uint64_t m_s0;
    uint64_t m_s1;
};

uint64_t LoadLittleEndian64(const unsigned char* bytes)
{
    uint64_t word = 0;
    for (int i = 7; i >= 0; --i)
        word = (word << 8) | bytes[i];
    return word;
}

void StoreLittleEndian64(unsigned char* bytes, uint64_t word)
{
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(word >> (8 * i));
}

void ApplyKeystream(unsigned char* bytes, size_t length, XorShift128Plus generator)
{
    const size_t wholeWords = length / 8;
    for (size_t i = 0; i < wholeWords; ++i, bytes += 8)
        StoreLittleEndian64(bytes, LoadLittleEndian64(bytes) ^ generator.Next());

    // The tail takes the low-order bytes of one further output.
    const uint64_t last = generator.Next();
    for (size_t i = 0; i < length % 8; ++i)
        bytes[i] ^= static_cast<unsigned char>(last >> (8 * i));
}
} // namespace

void XorScramble(void* data, size_t length, const char* key)
{
    ZVASSERT(key != nullptr, "XorScramble needs a key text");
    ZVASSERT(data != nullptr || length == 0, "XorScramble of %zu bytes without data", length);
    if (key == nullptr || (data == nullptr && length != 0))
        return;
    const size_t keyLength = std::strlen(key);
    ApplyKeystream(static_cast<unsigned char*>(data), length,
                   XorShift128Plus(XXH64(key, keyLength, s_textKeySeedA), XXH64(key, keyLength, s_textKeySeedB)));
}

void XorScrambleWithSeeds(void* data, size_t length, uint64_t seedA, uint64_t seedB)
{
    ZVASSERT(data != nullptr || length == 0, "XorScrambleWithSeeds of %zu bytes without data", length);
    if (data == nullptr && length != 0)
        return;
    ApplyKeystream(static_cast<unsigned char*>(data), length, XorShift128Plus(seedA, seedB));
}
