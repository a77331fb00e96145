#include "usagereporter/BuildNumber.h"

#include <climits>
#include <cstdint>

namespace UsageReports
{
int LeadingDigits(const std::string& text)
{
    int64_t value = 0;
    for (const char c : text)
    {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        if (value > INT_MAX)
            return INT_MAX;
    }
    return int(value);
}
} // namespace UsageReports
