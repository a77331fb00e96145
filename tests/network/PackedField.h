#pragma once

namespace ZvTest
{
// A copy of a field of a packed record: the checks take their values by
// reference, which a packed field cannot give.
template <typename T>
T Field(T value)
{
    return value;
}
} // namespace ZvTest
