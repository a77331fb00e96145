#include "foundation/multivariatedata/DataTable.h"

namespace MVD
{
DataTable::DataTable(const std::string& name, const std::vector<DataColumnPtr>& columns)
    : m_columns(columns), m_name(name)
{
    m_columnTypes.reserve(m_columns.size());
    for (const DataColumnPtr& column : m_columns)
        m_columnTypes.push_back(column->GetType());
}
} // namespace MVD
