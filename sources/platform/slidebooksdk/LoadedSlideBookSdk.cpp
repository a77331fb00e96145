#include "platform/slidebooksdk/SlideBookSdk.h"

#include "platform/sharedlibrary/LoadedVendorLibrary.h"

namespace
{
extern "C"
{
using NewSBReadFileFn = SBReadFile* (*)(const char*, int);
}

class LoadedSlideBookSdk final : public LoadedVendorLibrary<SlideBookSdk>
{
public:
    using LoadedVendorLibrary::LoadedVendorLibrary;

    void ResolveExports(ExportTable& get) { get(m_open, "III_NewSBReadFile"); }

    SBReadFile* III_NewSBReadFile(const char* path, int flags) override { return m_open(path, flags); }

private:
    NewSBReadFileFn m_open = nullptr;
};
} // namespace

std::shared_ptr<SlideBookSdk> LoadSlideBookSdk(const std::string& libraryPath)
{
    return LoadVendorLibrary<LoadedSlideBookSdk>(libraryPath, MissingSlideBookSdk);
}
