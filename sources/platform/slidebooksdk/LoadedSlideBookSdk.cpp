#include "platform/slidebooksdk/SlideBookSdk.h"

#include "platform/sharedlibrary/SharedLibrary.h"

namespace
{
extern "C"
{
using NewSBReadFileFn = SBReadFile* (*)(const char*, int);
}

class LoadedSlideBookSdk final : public SlideBookSdk
{
public:
    LoadedSlideBookSdk(std::shared_ptr<SharedLibrary> library, NewSBReadFileFn open)
        : m_library(std::move(library)), m_open(open)
    {
    }

    SBReadFile* III_NewSBReadFile(const char* path, int flags) override { return m_open(path, flags); }

private:
    std::shared_ptr<SharedLibrary> m_library;
    NewSBReadFileFn m_open;
};

class MissingSlideBookSdkImpl final : public SlideBookSdk
{
public:
    explicit MissingSlideBookSdkImpl(std::string reason) : m_reason(std::move(reason)) {}
    bool IsAvailable() const override { return false; }
    std::string WhyUnavailable() const override { return m_reason; }
    SBReadFile* III_NewSBReadFile(const char*, int) override { return nullptr; }

private:
    std::string m_reason;
};
} // namespace

std::shared_ptr<SlideBookSdk> MissingSlideBookSdk(const std::string& reason)
{
    return std::make_shared<MissingSlideBookSdkImpl>(reason);
}

std::shared_ptr<SlideBookSdk> LoadSlideBookSdk(const std::string& libraryPath)
{
    std::string error;
    std::shared_ptr<SharedLibrary> library = SharedLibrary::Load(libraryPath, error);
    if (library == nullptr)
        return MissingSlideBookSdk("\"" + libraryPath + "\" could not be loaded: " + error);
    auto open = library->Resolve<NewSBReadFileFn>("III_NewSBReadFile");
    if (open == nullptr)
        return MissingSlideBookSdk("\"" + libraryPath + "\" does not export III_NewSBReadFile");
    return std::make_shared<LoadedSlideBookSdk>(library, open);
}
