#include "tqframework/tqscene/ModelNumberParser.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace ModelNumbers
{
namespace
{
constexpr int kTableReach = 20;
// Fraction digits past this many no longer change a float.
constexpr int kFractionDigits = 18;
// Exponents are clamped here: anything further is zero or infinity anyway.
constexpr int kExponentClamp = 400;

const double kPowers[2 * kTableReach + 1] = {
    1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7,
    1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,  1e6,  1e7,
    1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19, 1e20,
};

double PowerOfTen(int exponent)
{
    if (exponent >= -kTableReach && exponent <= kTableReach)
        return kPowers[exponent + kTableReach];
    return std::pow(10.0, exponent);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

float ToFloat(double value)
{
    if (value > FLT_MAX)
        return std::numeric_limits<float>::infinity();
    if (value < -FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}
} // namespace

float Parse(const char*& cursor)
{
    while (*cursor == ' ' || *cursor == '\t' || *cursor == '\n' || *cursor == '\r')
        ++cursor;
    bool negative = false;
    if (*cursor == '+' || *cursor == '-')
        negative = *cursor++ == '-';
    if (!IsDigit(*cursor))
        return 0.0f;

    double whole = 0.0;
    while (IsDigit(*cursor))
        whole = whole * 10.0 + (*cursor++ - '0');

    double fraction = 0.0;
    int fractionDigits = 0;
    if (*cursor == '.')
    {
        ++cursor;
        while (IsDigit(*cursor))
        {
            if (fractionDigits < kFractionDigits)
            {
                fraction = fraction * 10.0 + (*cursor - '0');
                ++fractionDigits;
            }
            ++cursor;
        }
    }

    int exponent = 0;
    if (*cursor == 'e' || *cursor == 'E')
    {
        ++cursor;
        bool negativeExponent = false;
        if (*cursor == '+' || *cursor == '-')
            negativeExponent = *cursor++ == '-';
        if (!IsDigit(*cursor))
            return 0.0f;
        while (IsDigit(*cursor))
        {
            if (exponent < kExponentClamp)
                exponent = exponent * 10 + (*cursor - '0');
            ++cursor;
        }
        if (negativeExponent)
            exponent = -exponent;
    }

    const double mantissa = whole + fraction / PowerOfTen(fractionDigits);
    // Zero stays zero and an overflowing digit run stays infinite, whatever the exponent.
    double value = mantissa;
    if (mantissa != 0.0 && std::isfinite(mantissa))
        value = mantissa * PowerOfTen(exponent);
    return ToFloat(negative ? -value : value);
}

void ParseList(const char* text, float* values, int count)
{
    const char* cursor = text ? text : "";
    for (int i = 0; i < count; ++i)
        values[i] = Parse(cursor);
}
} // namespace ModelNumbers
