#pragma once

#include "foundation/multivariatedata/DataTable.h"
#include "projectfileio/metadata/DBAccessor.h"

#include <boost/filesystem/path.hpp>

#include <string>

namespace MVD
{
// Brings multivariate tables from CSV files into a project's metadata database and
// reads them back by name, under the database's current experiment.
class Loader
{
public:
    explicit Loader(ProjectIO::DBAccessor db);

    // Reads the file, decides each column's kind from the first data line (float when
    // the cell looks like a number, text otherwise), converts every cell and stores
    // the table under "multivariateData::<file stem>" and the number of rows stored
    // under "mvdCount". Blank lines are skipped, a short line is padded with empty
    // (missing) cells and a line longer than the first is left out. False, with
    // nothing stored, when the file does not open, its first data line has fewer than
    // three cells or a cell cannot be converted (a number beyond the float range).
    bool IngestFromCSV(const boost::filesystem::path& path, bool hasHeader);

    // The table stored under that name, or an empty table; also empty, with a
    // warning, when the stored table does not decode.
    DataTable LoadFromProject(const std::string& name);

private:
    ProjectIO::DBAccessor m_db;
};
} // namespace MVD
