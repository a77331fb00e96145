#pragma once

#include <string>
#include <utility>

// The base of a stand-in for a vendor library that is not there: it reports the
// library unavailable with the reason given. The stand-in answers the interface's
// calls itself, each as a failure.
template <typename Sdk>
class MissingVendorLibrary : public Sdk
{
public:
    explicit MissingVendorLibrary(std::string reason) : m_reason(std::move(reason)) {}

    bool IsAvailable() const override { return false; }
    std::string WhyUnavailable() const override { return m_reason; }

private:
    std::string m_reason;
};
