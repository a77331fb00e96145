#include "foundation/multivariatedata/DataTable.h"
#include "projectfileio/DBAccessor.h"

#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"

#include <memory>

namespace ProjectIO
{
void DBAccessor::WriteDataTable(const std::string& key, const MVD::DataTable& table)
{
    auto buffer = std::make_shared<TQ::MemoryFileAppenable>();
    MVD::WriteDataTableStream(TQ::FileHandle(buffer, {}), table);
    Put(key, std::string(buffer->GetPointerConst(), buffer->GetSize()));
}

MVD::DataTable DBAccessor::ReadDataTable(const std::string& key, const MVD::DataTable& fallback) const
{
    std::string bytes;
    if (!Get(key, &bytes))
        return fallback;
    // An empty value still needs a readable view so that the first read fails cleanly.
    static const char kNothing = 0;
    auto view = std::make_shared<TQ::MemoryFileNoCopy>(bytes.empty() ? &kNothing : bytes.data(), bytes.size());
    return MVD::ReadDataTableStream(TQ::FileHandle(view, {}));
}
} // namespace ProjectIO
