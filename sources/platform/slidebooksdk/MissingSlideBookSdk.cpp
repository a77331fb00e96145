#include "platform/slidebooksdk/SlideBookSdk.h"

#include "platform/sharedlibrary/MissingVendorLibrary.h"

namespace
{
// No file opens.
class MissingSlideBookSdkImpl final : public MissingVendorLibrary<SlideBookSdk>
{
public:
    using MissingVendorLibrary::MissingVendorLibrary;

    SBReadFile* III_NewSBReadFile(const char*, int) override { return nullptr; }
};
} // namespace

std::shared_ptr<SlideBookSdk> MissingSlideBookSdk(const std::string& reason)
{
    return std::make_shared<MissingSlideBookSdkImpl>(reason);
}
