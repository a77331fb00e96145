#include "foundation/objloader/ObjLoader.h"
#include "foundation/objloader/ObjTextScan.h"

#include <cfloat>
#include <cmath>

using namespace ObjTextScan;

namespace
{
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Beyond this the exponent alone takes every double to infinity or zero.
constexpr int s_exponentLimit = 100000;
} // namespace

bool ObjLoader::ParseNumber(const char* begin, const char* end, double& out)
{
    if (!begin || begin >= end)
        return false;
    const char* p = begin;
    double sign = 1.0;
    if (*p == '+' || *p == '-')
    {
        sign = *p == '-' ? -1.0 : 1.0;
        ++p;
    }
    else if (!IsDigit(*p))
        return false;

    double mantissa = 0.0;
    const char* digits = p;
    for (; p < end && IsDigit(*p); ++p)
        mantissa = mantissa * 10.0 + (*p - '0');
    if (p == digits)
        return false;

    int exponent = 0;
    if (p < end && *p == '.')
    {
        ++p;
        for (int k = 1; p < end && IsDigit(*p); ++p, ++k)
            mantissa += (*p - '0') * std::pow(10.0, -k);
    }
    if (p < end && (*p == 'e' || *p == 'E'))
    {
        ++p;
        int exponentSign = 1;
        if (p < end && (*p == '+' || *p == '-'))
        {
            exponentSign = *p == '-' ? -1 : 1;
            ++p;
        }
        const char* exponentDigits = p;
        for (; p < end && IsDigit(*p); ++p)
            if (exponent < s_exponentLimit)
                exponent = exponent * 10 + (*p - '0');
        if (p == exponentDigits)
            return false;
        exponent *= exponentSign;
    }

    // mantissa x 10^exponent as mantissa x 5^exponent x 2^exponent.
    const double value = mantissa == 0.0 ? 0.0 : std::ldexp(mantissa * std::pow(5.0, exponent), exponent);
    if (!std::isfinite(value))
        return false;
    out = sign * value;
    return true;
}

float ObjLoader::ParseFloat(const char*& cursor)
{
    Skip(cursor, " \t");
    const char* end = cursor + std::strcspn(cursor, s_tokenStops);
    double value = 0.0;
    ParseNumber(cursor, end, value);
    cursor = end;
    // Beyond float's range the value would not survive the narrowing.
    if (!(std::fabs(value) <= double(FLT_MAX)))
        return 0.0f;
    return static_cast<float>(value);
}

int32_t ObjLoader::ParseInt(const char*& cursor)
{
    Skip(cursor, " \t");
    const int32_t value = ReadInteger(cursor);
    SkipTo(cursor, s_tokenStops);
    return value;
}

std::string ObjLoader::ParseWord(const char*& cursor)
{
    Skip(cursor, " \t");
    const char* begin = cursor;
    SkipTo(cursor, s_tokenStops);
    return std::string(begin, cursor);
}

int32_t ObjLoader::FixIndex(int32_t i, int32_t n)
{
    if (i > 0)
        return i - 1;
    if (i == 0)
        return 0;
    return n + i; // n >= 0, so this cannot overflow
}

ObjVertexIndex ObjLoader::ParseVertexIndex(const char*& cursor, int32_t vertexCount, int32_t normalCount,
                                           int32_t texcoordCount)
{
    ObjVertexIndex corner;
    corner.v_idx = FixIndex(ReadInteger(cursor), vertexCount);
    SkipTo(cursor, s_indexStops);
    if (*cursor != '/')
        return corner;
    ++cursor;
    if (*cursor == '/') // v//n
    {
        ++cursor;
        corner.vn_idx = FixIndex(ReadInteger(cursor), normalCount);
        SkipTo(cursor, s_indexStops);
        return corner;
    }
    corner.vt_idx = FixIndex(ReadInteger(cursor), texcoordCount); // v/t or v/t/n
    SkipTo(cursor, s_indexStops);
    if (*cursor == '/')
    {
        ++cursor;
        corner.vn_idx = FixIndex(ReadInteger(cursor), normalCount);
        SkipTo(cursor, s_indexStops);
    }
    return corner;
}

void ObjLoader::ParseTagSizes(const char*& cursor, int32_t& intCount, int32_t& floatCount, int32_t& stringCount)
{
    intCount = floatCount = stringCount = 0;
    Skip(cursor, " \t");
    intCount = ReadInteger(cursor);
    SkipTo(cursor, s_indexStops);
    if (*cursor == '/')
    {
        ++cursor;
        floatCount = ReadInteger(cursor);
        SkipTo(cursor, s_indexStops);
        if (*cursor == '/')
        {
            ++cursor;
            stringCount = ReadInteger(cursor);
            SkipTo(cursor, s_indexStops);
            if (*cursor)
                ++cursor;
        }
    }
    // A negative count asks for nothing.
    intCount = intCount < 0 ? 0 : intCount;
    floatCount = floatCount < 0 ? 0 : floatCount;
    stringCount = stringCount < 0 ? 0 : stringCount;
}
