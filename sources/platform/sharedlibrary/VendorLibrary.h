#pragma once

#include <string>

// What every vendor reading library's interface has besides its own calls: whether
// there is a library to call and, when there is not, why.
class VendorLibrary
{
public:
    virtual ~VendorLibrary() = default;

    // False when there is no library to call; every call then fails.
    virtual bool IsAvailable() const { return true; }
    // Why the library is not available, for the user.
    virtual std::string WhyUnavailable() const { return ""; }
};
