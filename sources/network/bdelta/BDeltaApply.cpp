#include "network/bdelta/BDelta.h"

#include "network/bdelta/BDeltaBuffer.h"
#include "network/bdelta/BDeltaScript.h"

namespace
{
constexpr int kOutOfMemory = 1;
constexpr int kMalformed = 2;
constexpr int kPastOldEnd = 3;

// Runs the operations of a script body; every length is checked against what is
// left of the delta and of the old buffer before anything is read.
int RunScript(const unsigned char* oldBytes, size_t oldLength, const unsigned char* delta, size_t deltaLength,
              BDelta::Buffer& output)
{
    size_t at = 1;
    size_t oldAt = 0;
    while (at < deltaLength)
    {
        const unsigned char header = delta[at++];
        const unsigned char operation = header & 3;
        const unsigned char lengthBytes = header >> 2;
        if (operation == 0 || header >= BDelta::kHeaderLimit)
            return kMalformed;
        size_t length = 1;
        if (lengthBytes)
        {
            if (deltaLength - at < lengthBytes)
                return kMalformed;
            length = 0;
            for (unsigned char i = 0; i < lengthBytes; ++i)
                length = (length << 8) | delta[at++];
        }
        if (operation == static_cast<unsigned char>(BDelta::Operation::Insert))
        {
            if (deltaLength - at < length)
                return kMalformed;
            if (!output.Append(delta + at, length))
                return kOutOfMemory;
            at += length;
            continue;
        }
        if (oldLength - oldAt < length)
            return kPastOldEnd;
        if (operation == static_cast<unsigned char>(BDelta::Operation::Copy) &&
            !output.Append(oldBytes + oldAt, length))
            return kOutOfMemory;
        oldAt += length;
    }
    return 0;
}
} // namespace

int bdelta_apply(const unsigned char* oldBytes, size_t oldLength, const unsigned char* delta, size_t deltaLength,
                 unsigned char** output, size_t* outputLength)
{
    *output = nullptr;
    *outputLength = 0;
    if (deltaLength == 0 || (delta[0] != BDelta::kVerbatim && delta[0] != BDelta::kScript))
        return kMalformed;

    BDelta::Buffer rebuilt;
    if (delta[0] == BDelta::kVerbatim)
    {
        if (!rebuilt.Append(delta + 1, deltaLength - 1))
            return kOutOfMemory;
    }
    else if (const int result = RunScript(oldBytes, oldLength, delta, deltaLength, rebuilt))
    {
        return result;
    }
    *output = rebuilt.Release(outputLength);
    return *output ? 0 : kOutOfMemory;
}
