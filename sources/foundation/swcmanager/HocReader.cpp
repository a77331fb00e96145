#include "foundation/swcmanager/HocReader.h"

#include "foundation/swcmanager/HocReaderLines.h"
#include "foundation/swcmanager/HocTypeNames.h"
#include "foundation/swcmanager/SkeletonNumbers.h"
#include "misc/TextFile.h"
#include "tqframework/logging/Logging.h"

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/path.hpp>

#include <algorithm>
#include <memory>
#include <stdexcept>

HocReader::HocReader(SWCP::Graph& graph) : m_graph(&graph)
{
    for (const auto& [number, name] : HocTypeNames::FromSettings())
        m_typeByName[HocTypeNames::Identifier(name)] = number;
}

bool HocReader::Read(const std::vector<boost::filesystem::path>& files)
{
    if (!Parse(files))
        return false;
    BuildGraph();
    return true;
}

bool HocReader::Parse(const std::vector<boost::filesystem::path>& files)
{
    m_sections.clear();
    int64_t pointCounter = 0;
    for (const boost::filesystem::path& path : files)
    {
        // A folder opens but fails on the first read, which the check after the parse reports.
        boost::filesystem::ifstream file;
        if (!OpenTextFile(path, "hoc file", file))
            return false;
        int lineNumber = 0;
        try
        {
            ParseFile(file, pointCounter, lineNumber);
        }
        catch (const std::logic_error&) // the number conversions' invalid_argument and out_of_range
        {
            LogMessage(LogError, "Line %d of %s holds a number that cannot be read; no skeleton was imported.",
                       lineNumber, path.string().c_str());
            ZVLOG_LOCATION();
            return false;
        }
        if (file.bad())
        {
            LogMessage(LogError, "The hoc file %s could not be read to its end; no skeleton was imported.",
                       path.string().c_str());
            ZVLOG_LOCATION();
            return false;
        }
    }
    std::reverse(m_sections.begin(), m_sections.end());
    return true;
}

void HocReader::ParseFile(std::istream& file, int64_t& pointCounter, int& lineNumber)
{
    // Section numbers, the pending type and the pending parent belong to one file.
    std::map<int32_t, HocSectionPtr> sectionByNumber;
    int32_t currentType = 0;
    HocSectionPtr currentParent;

    std::string line;
    while (std::getline(file, line))
    {
        ++lineNumber;
        if (const auto name = HocReaderLines::MatchTypeName(line))
            ApplyTypeName(*name, currentType);
        if (const auto parent = HocReaderLines::MatchConnectParent(line))
        {
            const auto found = sectionByNumber.find(std::stoi(*parent));
            if (found != sectionByNumber.end())
                currentParent = found->second;
        }
        if (!HocReaderLines::OpensSection(line))
            continue;

        auto section = std::make_shared<HocSection>();
        section->type = currentType;
        section->parent = currentParent;
        if (const auto number = HocReaderLines::MatchSectionNumber(line))
        {
            section->index = std::stoi(*number);
            sectionByNumber[section->index] = section;
        }
        while (std::getline(file, line))
        {
            ++lineNumber;
            if (HocReaderLines::ClosesSection(line))
                break;
            const auto values = HocReaderLines::MatchPoint(line);
            if (!values)
                continue;
            // The fourth value is a diameter.
            using SkeletonNumbers::ToFloat;
            const float radius = ToFloat((*values)[3]) * 0.5f;
            section->points.emplace_back(pointCounter, section->type, double(ToFloat((*values)[0])),
                                         double(ToFloat((*values)[1])), double(ToFloat((*values)[2])), radius);
            ++pointCounter;
        }
        m_sections.push_back(std::move(section));
        currentType = 0;
        currentParent.reset();
    }
}

void HocReader::ApplyTypeName(const std::string& name, int32_t& currentType)
{
    const auto known = m_typeByName.find(name);
    if (known != m_typeByName.end())
    {
        currentType = known->second;
        return;
    }
    // A name met for the first time gets the next free number, and keeps it.
    int64_t largest = -1;
    for (const auto& entry : m_typeByName)
        largest = std::max<int64_t>(largest, entry.second);
    currentType = static_cast<int32_t>(largest + 1);
    m_typeByName[name] = currentType;
}

void HocReader::BuildGraph()
{
    m_graph->vertices.clear();
    m_graph->edges.clear();
    for (const HocSectionPtr& section : m_sections)
        for (size_t k = 0; k < section->points.size(); ++k)
        {
            const SWCP::Vertex& point = section->points[k];
            m_graph->vertices.push_back(point);
            // A parent without points has no end to connect to.
            if (k == 0 && section->parent && !section->parent->points.empty())
                m_graph->edges.emplace_back(section->parent->points.back().id, point.id);
            else if (k > 0)
                m_graph->edges.emplace_back(section->points[k - 1].id, point.id);
        }
}

std::map<int64_t, int32_t> HocReader::GetSectionMapping() const
{
    std::map<int64_t, int32_t> mapping;
    for (const HocSectionPtr& section : m_sections)
        for (const SWCP::Vertex& point : section->points)
            mapping[point.id] = section->index;
    return mapping;
}
