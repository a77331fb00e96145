#pragma once

#include "foundation/multivariatedata/DataColumn.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TQ
{
class FileHandle;
}

namespace MVD
{
using DataColumnPtr = std::shared_ptr<DataColumn>;

// Named columns measured on a set of rows. Copies share the column objects; the type
// list, name and modified flag are copied by value.
class DataTable
{
public:
    DataTable() = default;
    DataTable(const std::string& name, const std::vector<DataColumnPtr>& columns);

    const std::vector<DataColumnPtr>& GetColumns() const { return m_columns; }
    // One ColumnType code per column; a stored table keeps the codes it was stored with.
    const std::vector<int32_t>& GetColumnTypes() const { return m_columnTypes; }
    const std::string& GetName() const { return m_name; }

    // Set when rows are written into a table that is already shown; not stored.
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

private:
    friend void WriteDataTableStream(const TQ::FileHandle& file, const DataTable& table);
    friend DataTable ReadDataTableStream(const TQ::FileHandle& file);

    std::vector<DataColumnPtr> m_columns;
    std::vector<int32_t> m_columnTypes;
    std::string m_name;
    bool m_modified = false;
};

// The stored form: column count, name, type codes, then one record per column
// (name, values in row-id order, max, min, categories). Row ids are not stored: a
// column read back holds its values under 0, 1, 2 and so on. A short read or write
// throws the serialisation error; a stream whose counts do not fit its bytes or
// whose type list does not match its columns throws std::runtime_error.
void WriteDataTableStream(const TQ::FileHandle& file, const DataTable& table);
DataTable ReadDataTableStream(const TQ::FileHandle& file);
} // namespace MVD
