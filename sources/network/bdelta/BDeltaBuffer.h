#pragma once

#include <cstddef>

namespace BDelta
{
// An output block from malloc that doubles as it fills, starting at 16 bytes.
// Whoever takes the block frees it; otherwise the buffer does.
class Buffer
{
public:
    Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer();

    // False when memory runs out; the bytes written so far stay.
    bool Append(const unsigned char* bytes, size_t count);
    bool Append(unsigned char byte) { return Append(&byte, 1); }
    // The block (never null after success) and its length; the buffer lets go of it.
    unsigned char* Release(size_t* length);

    const unsigned char* Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    bool Reserve(size_t count);

    unsigned char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
} // namespace BDelta
