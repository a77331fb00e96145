#pragma once

#include "platform/sharedlibrary/ExportTable.h"
#include "platform/sharedlibrary/SharedLibrary.h"

#include <memory>
#include <string>
#include <utility>

// The base of a vendor library's interface served by the loaded library: it keeps
// the library loaded as long as the back-end lives.
template <typename Sdk>
class LoadedVendorLibrary : public Sdk
{
public:
    explicit LoadedVendorLibrary(std::shared_ptr<SharedLibrary> library) : m_library(std::move(library)) {}

private:
    std::shared_ptr<SharedLibrary> m_library;
};

// The library at the path behind its interface: Loaded (a LoadedVendorLibrary) is
// built on the open library and resolves its exports in ResolveExports(ExportTable&).
// When the library does not load, or lacks an export, the stand-in that missing makes
// instead, which says which.
template <typename Loaded, typename Sdk>
std::shared_ptr<Sdk> LoadVendorLibrary(const std::string& path, std::shared_ptr<Sdk> (*missing)(const std::string&))
{
    std::string error;
    std::shared_ptr<SharedLibrary> library = SharedLibrary::Load(path, error);
    if (library == nullptr)
        return missing("\"" + path + "\" could not be loaded: " + error);
    auto loaded = std::make_shared<Loaded>(library);
    ExportTable exports(*library);
    loaded->ResolveExports(exports);
    if (exports.FirstMissing() != nullptr)
        return missing("\"" + path + "\" does not export " + exports.FirstMissing());
    return loaded;
}
