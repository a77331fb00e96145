#pragma once

#include <cstdint>
#include <functional>

// One item that a category callback wants from each row. A value callback gets the
// start of the value's text only: a loop value is not NUL-terminated and runs on
// into the input, so such callbacks parse a number or read a fixed count of bytes.
// A range callback gets the start and the end (exclusive).
struct CifColumn
{
    using ValueCallback = std::function<void(const char* start)>;
    using RangeCallback = std::function<void(const char* start, const char* end)>;

    CifColumn(int32_t column, ValueCallback callback) : m_column(column), m_valueCallback(std::move(callback)) {}
    CifColumn(int32_t column, RangeCallback callback)
        : m_column(column), m_needsEnd(true), m_rangeCallback(std::move(callback))
    {
    }

    // Index among the category's items, as CifParser::GetColumn gives it; -1 for an
    // absent item, whose callback is never called.
    int32_t m_column = -1;
    bool m_needsEnd = false;
    ValueCallback m_valueCallback;
    RangeCallback m_rangeCallback;
};
