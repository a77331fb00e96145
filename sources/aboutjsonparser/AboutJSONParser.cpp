#include "aboutjsonparser/AboutJSONParser.h"

void AboutJSONParser::ParseAboutInfo()
{
    m_entries.clear();
}

AboutJSONParser::AboutLicenseEntry AboutJSONParser::GetLicenseEntry(const std::string& name) const
{
    for (const AboutLicenseEntry& entry : m_entries)
        if (entry.name == name)
            return entry;
    return {};
}
