#pragma once

#include <string>
#include <vector>

// The software components the product is built with, read from "licenses.json" for
// the host's About screen.
class AboutJSONParser
{
public:
    static constexpr const char* kFileName = "licenses.json";

    struct AboutLicenseEntry
    {
        std::string name;
        std::string license;
        std::string website;
    };
    // The top level of the file as the host may mirror it; the parser keeps only the list.
    struct LicenseJson
    {
        std::string version;
        std::string revisionDate;
        std::vector<AboutLicenseEntry> ZovistaLibs;
        bool isValid = false;
    };

    // Replaces the list with the file's entries; a missing or unreadable file is
    // logged and leaves the list empty.
    void ParseAboutInfo();
    // The first entry of exactly that name, or an entry with empty fields.
    AboutLicenseEntry GetLicenseEntry(const std::string& name) const;
    std::vector<AboutLicenseEntry> GetLicenseList() const { return m_entries; }

private:
    std::vector<AboutLicenseEntry> m_entries;
};

using AboutLicenseList = std::vector<AboutJSONParser::AboutLicenseEntry>;
