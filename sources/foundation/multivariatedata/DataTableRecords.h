#pragma once

#include "foundation/multivariatedata/DataTable.h"

#include <string>

namespace ProjectIO
{
class DBAccessor;
}

namespace MVD
{
// Tables in the project's metadata database, in their stored stream form under the
// full key. The outcome of the write is not reported; an absent key reads as a copy
// of fallback, and a stored table that does not decode throws.
void WriteDataTableRecord(ProjectIO::DBAccessor& db, const std::string& key, const DataTable& table);
DataTable ReadDataTableRecord(const ProjectIO::DBAccessor& db, const std::string& key, const DataTable& fallback);
} // namespace MVD
