#include "foundation/multivariatedata/DataTable.h"

#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <stdexcept>
#include <utility>

namespace MVD
{
namespace
{
using namespace TQSerialisation;

// A 32-bit length, then the bytes: the serialisation's string form.
void WriteString(const TQ::FileHandle& file, const std::string& value)
{
    Writer writer(file);
    std::string text = value;
    Transfer(writer, text);
}

void WriteValue(const TQ::FileHandle& file, float value)
{
    WriteFloat(file, value);
}
void WriteValue(const TQ::FileHandle& file, int32_t value)
{
    WriteInt(file, value);
}
void WriteValue(const TQ::FileHandle& file, const std::string& value)
{
    WriteString(file, value);
}
void ReadValue(const TQ::FileHandle& file, float& value)
{
    ReadFloat(file, value);
}
void ReadValue(const TQ::FileHandle& file, int32_t& value)
{
    ReadInt(file, value);
}
void ReadValue(const TQ::FileHandle& file, std::string& value)
{
    ReadString(file, value);
}

int32_t CountOf(size_t size)
{
    if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw std::runtime_error("A multivariate column is too large to store.");
    return static_cast<int32_t>(size);
}

template <typename T>
void WriteColumn(const TQ::FileHandle& file, const TypedColumn<T>& column)
{
    WriteString(file, column.GetName());
    WriteInt(file, CountOf(column.GetValues().size()));
    for (const auto& [rowId, value] : column.GetValues())
        WriteValue(file, value);
    WriteFloat(file, column.GetStoredMax());
    WriteFloat(file, column.GetStoredMin());
    WriteInt(file, CountOf(column.GetCategories().size()));
    for (const auto& [text, count] : column.GetCategories())
    {
        WriteString(file, text);
        WriteInt(file, count);
    }
}

template <typename T>
void ReadColumn(const TQ::FileHandle& file, TypedColumn<T>& column)
{
    std::string name;
    ReadString(file, name);
    column.SetName(name);
    // Every count is checked against the bytes left before anything is sized by it.
    std::vector<T> values(static_cast<size_t>(ReadCount(file)));
    for (T& value : values)
        ReadValue(file, value);
    float max = 0.0f;
    float min = 0.0f;
    ReadFloat(file, max);
    ReadFloat(file, min);
    std::map<std::string, int32_t> categories;
    for (int32_t remaining = ReadCount(file); remaining > 0; --remaining)
    {
        std::string text;
        int32_t count = 0;
        ReadString(file, text);
        ReadInt(file, count);
        categories[text] = count;
    }
    column.Restore(std::move(values), max, min, std::move(categories));
}

template <typename Column>
DataColumnPtr ReadColumnOfKind(const TQ::FileHandle& file)
{
    auto column = std::make_shared<Column>();
    ReadColumn(file, *column);
    return column;
}
} // namespace

void WriteDataTableStream(const TQ::FileHandle& file, const DataTable& table)
{
    WriteInt(file, CountOf(table.m_columns.size()));
    WriteString(file, table.m_name);
    WriteInt(file, CountOf(table.m_columnTypes.size()));
    for (int32_t type : table.m_columnTypes)
        WriteInt(file, type);
    for (const DataColumnPtr& column : table.m_columns)
    {
        switch (static_cast<ColumnType>(column->GetType()))
        {
        case ColumnType::Float:
            WriteColumn(file, dynamic_cast<const FloatColumn&>(*column));
            break;
        case ColumnType::Integer:
            WriteColumn(file, dynamic_cast<const IntegerColumn&>(*column));
            break;
        default:
            WriteColumn(file, dynamic_cast<const TextColumn&>(*column));
            break;
        }
    }
}

DataTable ReadDataTableStream(const TQ::FileHandle& file)
{
    DataTable table;
    int32_t columnCount = 0;
    ReadInt(file, columnCount);
    ReadString(file, table.m_name);
    const int32_t typeCount = ReadCount(file);
    const int32_t expected = columnCount > 0 ? columnCount : 0;
    if (typeCount != expected)
        throw std::runtime_error("The stored multivariate table lists " + std::to_string(typeCount) +
                                 " column types for " + std::to_string(expected) + " columns.");
    table.m_columnTypes.resize(static_cast<size_t>(typeCount));
    for (int32_t& type : table.m_columnTypes)
        ReadInt(file, type);

    table.m_columns.reserve(table.m_columnTypes.size());
    for (int32_t type : table.m_columnTypes)
    {
        // Codes other than float and integer read as text.
        if (type == static_cast<int32_t>(ColumnType::Float))
            table.m_columns.push_back(ReadColumnOfKind<FloatColumn>(file));
        else if (type == static_cast<int32_t>(ColumnType::Integer))
            table.m_columns.push_back(ReadColumnOfKind<IntegerColumn>(file));
        else
            table.m_columns.push_back(ReadColumnOfKind<TextColumn>(file));
    }
    return table;
}
} // namespace MVD
