#include "foundation/multivariatedata/mvdloader.h"

#include "foundation/multivariatedata/DataTableRecords.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <exception>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace MVD
{
namespace
{
const char kTablePrefix[] = "multivariateData::";
const char kCountName[] = "mvdCount";
constexpr size_t kMinColumns = 3;

// Every comma separates: adjacent commas give empty cells and quotes protect nothing.
std::vector<std::string> SplitCells(const std::string& line)
{
    std::vector<std::string> cells;
    boost::algorithm::split(cells, line, boost::algorithm::is_any_of(","));
    return cells;
}

std::vector<std::string> SplitTrimmedCells(const std::string& line)
{
    std::vector<std::string> cells = SplitCells(line);
    for (std::string& cell : cells)
        boost::algorithm::trim(cell);
    return cells;
}

std::vector<DataColumnPtr> MakeColumns(const std::string& firstDataLine, const std::vector<std::string>& header)
{
    std::vector<DataColumnPtr> columns;
    const std::vector<std::string> cells = SplitTrimmedCells(firstDataLine);
    columns.reserve(cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
    {
        DataColumnPtr column;
        if (LooksNumeric(cells[i]))
            column = std::make_shared<FloatColumn>();
        else
            column = std::make_shared<TextColumn>();
        if (i < header.size())
            column->SetName(header[i]);
        columns.push_back(std::move(column));
    }
    return columns;
}
} // namespace

Loader::Loader(ProjectIO::DBAccessor db) : m_db(std::move(db))
{
}

bool Loader::IngestFromCSV(const boost::filesystem::path& path, bool hasHeader)
{
    TQ::FileHandle file = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
    if (!file.GetFile() || !file.Valid())
    {
        LogMessage(LogWarning, "Path provided to MVD::Loader::IngestFromCSV could not be used to open file.");
        ZVLOG_LOCATION();
        return false;
    }

    // Lines are split at line feeds only; a final line feed leaves a last, empty line.
    const std::string text = file.ReadAll();
    file.Close();
    std::vector<std::string> lines;
    boost::algorithm::split(lines, text, boost::algorithm::is_any_of("\n"));

    // Row ids and the stored count are 32-bit.
    if (lines.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    {
        LogMessage(LogError, "%s has too many lines for a multivariate table.", path.string().c_str());
        ZVLOG_LOCATION();
        return false;
    }

    std::vector<std::string> header;
    if (hasHeader && !lines.empty())
    {
        header = SplitTrimmedCells(lines.front());
        lines.erase(lines.begin());
    }

    std::vector<DataColumnPtr> columns;
    if (!lines.empty())
    {
        if (SplitCells(lines.front()).size() < kMinColumns)
        {
            NotificationMessage("CSV must contain at least 3 columns, delimited by commas.");
            return false;
        }
        columns = MakeColumns(lines.front(), header);
    }

    const std::string name = path.stem().string();
    std::string tableKey;
    std::string countKey;
    if (!m_db.MakeKey(kTablePrefix + name, tableKey) || !m_db.MakeKey(kCountName, countKey))
        return false;

    // Every stored row fills every column (short lines are padded with empty cells,
    // which read as missing), so the columns keep the same row ids and stay aligned
    // when a stored table is read back with its ids renumbered. Blank lines are no rows.
    const size_t firstLine = hasHeader ? 2 : 1;
    int32_t count = 0;
    try
    {
        for (size_t i = 0; i < lines.size(); ++i)
        {
            std::string line = lines[i];
            boost::algorithm::trim(line);
            if (line.empty())
                continue;
            std::vector<std::string> cells = SplitTrimmedCells(line);
            // A line with more cells than the table has columns is left out and not counted.
            if (cells.size() > columns.size())
                continue;
            cells.resize(columns.size());
            const std::string rowId = std::to_string(i);
            for (size_t j = 0; j < cells.size(); ++j)
            {
                try
                {
                    columns[j]->SetValue(rowId, cells[j]);
                }
                catch (const std::exception& error)
                {
                    LogMessage(LogError, "%s: line %zu, column %zu could not be read (%s); nothing was imported.",
                               path.string().c_str(), i + firstLine, j + 1, error.what());
                    return false;
                }
            }
            ++count;
        }
    }
    catch (const std::bad_alloc&)
    {
        LogMessage(LogError, "%s is too large to import as a multivariate table.", path.string().c_str());
        return false;
    }

    WriteDataTableRecord(m_db, tableKey, DataTable(name, columns));
    m_db.WriteRawInt(countKey, count);
    return true;
}

DataTable Loader::LoadFromProject(const std::string& name)
{
    std::string key;
    if (!m_db.MakeKey(kTablePrefix + name, key))
        return DataTable();
    // A damaged record must not stop the project that holds it from opening.
    try
    {
        return ReadDataTableRecord(m_db, key, DataTable());
    }
    catch (const std::exception& error)
    {
        LogMessage(LogWarning, "The stored multivariate table \"%s\" is damaged and is not shown: %s", name.c_str(),
                   error.what());
        return DataTable();
    }
}
} // namespace MVD
