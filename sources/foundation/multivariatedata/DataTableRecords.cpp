#include "foundation/multivariatedata/DataTableRecords.h"

#include "projectfileio/metadata/DBAccessor.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"

#include <memory>

namespace MVD
{
void WriteDataTableRecord(ProjectIO::DBAccessor& db, const std::string& key, const DataTable& table)
{
    auto buffer = std::make_shared<TQ::MemoryFileAppenable>();
    WriteDataTableStream(TQ::FileHandle(buffer, {}), table);
    db.Put(key, std::string(buffer->GetPointerConst(), buffer->GetSize()));
}

DataTable ReadDataTableRecord(const ProjectIO::DBAccessor& db, const std::string& key, const DataTable& fallback)
{
    std::string bytes;
    if (!db.Get(key, &bytes))
        return fallback;
    // An empty value still needs a readable view so that the first read fails cleanly.
    static const char kNothing = 0;
    auto view = std::make_shared<TQ::MemoryFileNoCopy>(bytes.empty() ? &kNothing : bytes.data(), bytes.size());
    return ReadDataTableStream(TQ::FileHandle(view, {}));
}
} // namespace MVD
