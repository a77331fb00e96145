// libFuzzer entry point for binary deltas, which arrive from the session server
// every tick. The input is a 16-bit old length, the old bytes and a delta: applying
// it must succeed or refuse without reading outside either buffer. The same bytes
// as a new buffer must come back exactly from the delta made against the old one.
#include "network/bdelta/BDelta.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    size_t oldLength = static_cast<size_t>(data[0]) | (static_cast<size_t>(data[1]) << 8);
    data += 2;
    size -= 2;
    if (oldLength > size)
        oldLength = size;
    const uint8_t* oldBytes = data;
    const uint8_t* rest = data + oldLength;
    const size_t restLength = size - oldLength;

    unsigned char* output = nullptr;
    size_t outputLength = 0;
    const int applied = bdelta_apply(oldBytes, oldLength, rest, restLength, &output, &outputLength);
    if ((applied == 0) != (output != nullptr) || (applied != 0 && outputLength != 0))
        std::abort();
    std::free(output);

    unsigned char* delta = nullptr;
    size_t deltaLength = 0;
    if (bdelta_create(oldBytes, oldLength, rest, restLength, &delta, &deltaLength) != 0)
        std::abort();
    if (deltaLength > restLength + 1)
        std::abort();
    if (bdelta_apply(oldBytes, oldLength, delta, deltaLength, &output, &outputLength) != 0 ||
        outputLength != restLength || (restLength && std::memcmp(output, rest, restLength) != 0))
        std::abort();
    std::free(output);
    std::free(delta);
    return 0;
}
