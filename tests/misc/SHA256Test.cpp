#include "misc/SHA256.h"

#include "tqframework/tqfilesystem/FileHandle.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const char* const kEmpty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const char* const kAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
// 256,000 bytes counting 0 to 255 over and over: several 0xFFFF chunks.
const char* const kCounting = "b57b64b198d5d59ce5a22a9b9f25e72a7d081476d432051aa923f3dbebb90934";

std::vector<unsigned char> Counting()
{
    std::vector<unsigned char> bytes(256000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i);
    return bytes;
}

std::string Hex(const unsigned char* digest)
{
    std::string text;
    for (unsigned i = 0; i < SHA256::DIGEST_SIZE; ++i)
    {
        char pair[3];
        std::snprintf(pair, sizeof(pair), "%02x", digest[i]);
        text += pair;
    }
    return text;
}

// Reaches the running length, to show what happens past 512 MiB without hashing that much.
class InjectedLengthHasher : public SHA256
{
public:
    void SetTotalLength(uint32_t bytes) { m_totalLength = bytes; }
};
} // namespace

TEST(SHA256, KnownAnswers)
{
    const struct
    {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", kEmpty},
        {"abc", kAbc},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        // 55 bytes pad into one block, 56 into two; 64 fill a block exactly.
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
        {std::string(120, 'a'), "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message.size());
        EXPECT_EQ(sha256(c.message), c.digest);
        EXPECT_EQ(sha256(c.message.data(), c.message.size()), c.digest);
    }
}

TEST(SHA256, PiecesOfAnySizeGiveTheOneShotDigest)
{
    const auto bytes = Counting();
    EXPECT_EQ(sha256(bytes.data(), bytes.size()), kCounting);

    for (unsigned piece : {1u, 3u, 55u, 63u, 64u, 65u, 129u, 70000u})
    {
        SCOPED_TRACE(piece);
        SHA256 hasher;
        hasher.init();
        for (size_t done = 0; done < bytes.size(); done += piece)
            hasher.update(bytes.data() + done, static_cast<unsigned>(std::min<size_t>(piece, bytes.size() - done)));
        unsigned char digest[SHA256::DIGEST_SIZE];
        hasher.final(digest);
        EXPECT_EQ(Hex(digest), kCounting);
    }
}

TEST(SHA256, LengthFieldCountsBitsModulo2To32)
{
    unsigned char digest[SHA256::DIGEST_SIZE];

    // After 2^29 bytes the bit count wraps to 0, so only the last three bytes count.
    InjectedLengthHasher hasher;
    hasher.init();
    hasher.SetTotalLength(uint32_t(1) << 29);
    hasher.update(reinterpret_cast<const unsigned char*>("abc"), 3);
    hasher.final(digest);
    EXPECT_EQ(Hex(digest), kAbc);

    // The running byte count itself wraps in 32 bits: 64 bytes short of 4 GiB plus
    // one block and "abc" counts as "abc" alone.
    std::string message(64, 'x');
    message += "abc";
    hasher.init();
    hasher.SetTotalLength(0xFFFFFFC0u);
    hasher.update(reinterpret_cast<const unsigned char*>(message.data()), static_cast<unsigned>(message.size()));
    hasher.final(digest);
    // The same blocks with a length field of 24 bits, computed by an independent
    // implementation; the standard digest of these 67 bytes differs.
    EXPECT_EQ(Hex(digest), "59f690b40fc9106dd22fdd45a4273dcb56d8b90c1ca0ac8b72bbed1be560009f");
    EXPECT_NE(Hex(digest), sha256(message));
}

TEST(SHA256, FileFormHashesFromTheStartAndKeepsThePosition)
{
    const auto bytes = Counting();
    TQ::FileHandle file(
        std::make_shared<TQ::MemoryFileNoCopy>(reinterpret_cast<const char*>(bytes.data()), bytes.size()), "");
    file.Seek(1234);

    EXPECT_EQ(sha256(file, bytes.size()), kCounting);
    EXPECT_EQ(file.Tell(), 1234u);
    EXPECT_EQ(sha256(file, 1000), sha256(bytes.data(), 1000));
    EXPECT_EQ(sha256(file, 0), kEmpty);
    EXPECT_EQ(file.Tell(), 1234u);

    // A file shorter than asked for gives no digest rather than one of stale bytes.
    EXPECT_EQ(sha256(file, bytes.size() + 1), "");
    EXPECT_EQ(file.Tell(), 1234u);
    EXPECT_EQ(sha256(TQ::FileHandle(), 10), "");
}
