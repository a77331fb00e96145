#pragma once

#include <cstddef>
#include <cstdint>

namespace TQ::Platform
{
// Text built in a fixed buffer without the heap or the C library's formatting,
// so that it can be used while handling a crash. Text that does not fit is cut
// and remembered as such (Overflowed).
template <size_t Capacity>
class SignalSafeText
{
public:
    SignalSafeText() { m_text[0] = '\0'; }

    SignalSafeText& Append(const char* text)
    {
        if (!text)
            return *this;
        for (; *text; ++text)
            Put(*text);
        return *this;
    }

    // Decimal, left-padded with zeros to at least width digits.
    SignalSafeText& AppendUnsigned(uint64_t value, int width = 1)
    {
        char digits[24];
        int count = 0;
        do
        {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0 && count < 24);
        for (int i = count; i < width; ++i)
            Put('0');
        while (count > 0)
            Put(digits[--count]);
        return *this;
    }

    SignalSafeText& AppendSigned(int64_t value)
    {
        if (value < 0)
        {
            Put('-');
            return AppendUnsigned(static_cast<uint64_t>(-(value + 1)) + 1);
        }
        return AppendUnsigned(static_cast<uint64_t>(value));
    }

    // "0x" and sixteen lower-case hex digits.
    SignalSafeText& AppendHex(uint64_t value)
    {
        Append("0x");
        for (int shift = 60; shift >= 0; shift -= 4)
            Put("0123456789abcdef"[(value >> shift) & 0xF]);
        return *this;
    }

    const char* Text() const { return m_text; }
    size_t Length() const { return m_length; }
    bool Overflowed() const { return m_overflowed; }
    void Clear()
    {
        m_length = 0;
        m_text[0] = '\0';
        m_overflowed = false;
    }

private:
    void Put(char c)
    {
        if (m_length + 1 >= Capacity)
        {
            m_overflowed = true;
            return;
        }
        m_text[m_length++] = c;
        m_text[m_length] = '\0';
    }

    char m_text[Capacity];
    size_t m_length = 0;
    bool m_overflowed = false;
};
} // namespace TQ::Platform
