#pragma once

#include <string>
#include <vector>

// The software components the product is built with, read from "licenses.json" for
// the host's About screen.
class AboutJSONParser
{
public:
    struct AboutLicenseEntry
    {
        std::string name;
        std::string license;
        std::string website;
    };
    void ParseAboutInfo();
    AboutLicenseEntry GetLicenseEntry(const std::string& name) const;
    std::vector<AboutLicenseEntry> GetLicenseList() const { return m_entries; }

private:
    std::vector<AboutLicenseEntry> m_entries;
};
