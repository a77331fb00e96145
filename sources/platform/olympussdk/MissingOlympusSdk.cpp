#include "platform/olympussdk/OlympusSdk.h"

#include "platform/sharedlibrary/MissingVendorLibrary.h"

namespace
{
// Every call fails and hands out no handle.
class MissingOlympusSdkImpl final : public MissingVendorLibrary<OlympusSdk>
{
public:
    using MissingVendorLibrary::MissingVendorLibrary;

    int32_t Initialize(int32_t) override { return kFailed; }
    int32_t Terminate() override { return kFailed; }
    int32_t GetAccessor(const char16_t*, IdaHandle* accessor) override { return None(accessor); }
    int32_t ReleaseAccessor(IdaHandle*) override { return kFailed; }
    int32_t Connect(IdaHandle) override { return kFailed; }
    int32_t Disconnect(IdaHandle) override { return kFailed; }
    int32_t Open(IdaHandle, const char16_t*, int32_t, IdaHandle* file) override { return None(file); }
    int32_t Close(IdaHandle, IdaHandle) override { return kFailed; }
    int32_t GetNumOfGroups(IdaHandle, IdaHandle, int32_t* count) override { return Zero(count); }
    int32_t GetGroup(IdaHandle, IdaHandle, int32_t, IdaHandle* group) override { return None(group); }
    int32_t ReleaseGroup(IdaHandle, IdaHandle) override { return kFailed; }
    int32_t GetNumOfLevels(IdaHandle, IdaHandle, int32_t* count) override { return Zero(count); }
    int32_t GetNumOfArea(IdaHandle, IdaHandle, int32_t, int32_t* count) override { return Zero(count); }
    int32_t GetArea(IdaHandle, IdaHandle, int32_t, int32_t, IdaHandle* area) override { return None(area); }
    int32_t ReleaseArea(IdaHandle, IdaHandle) override { return kFailed; }
    int32_t GetAreaProperty(IdaHandle, IdaHandle, const char16_t*, const IdaPropertyFilter*,
                            IdaHandle* property) override
    {
        return None(property);
    }
    int32_t GetPropertyValue(IdaHandle, IdaHandle, const char16_t*, IdaValue*, int32_t, int32_t* count) override
    {
        return Zero(count);
    }
    int32_t ReleaseProperty(IdaHandle, IdaHandle) override { return kFailed; }
    int32_t GetLUT(IdaHandle, IdaHandle, const char16_t*, int32_t*, int32_t*, int32_t*, int32_t,
                   int32_t* count) override
    {
        return Zero(count);
    }
    int32_t GetImage(IdaHandle, IdaHandle, const char16_t*, const IdaAxisCoordinate*, int32_t,
                     IdaHandle* image) override
    {
        return None(image);
    }
    int32_t GetImageBody(IdaHandle, IdaHandle, const IdaRect*, uint8_t*, uint64_t, uint64_t* size) override
    {
        if (size != nullptr)
            *size = 0;
        return kFailed;
    }
    int32_t ReleaseImage(IdaHandle, IdaHandle) override { return kFailed; }

private:
    static constexpr int32_t kFailed = -1;
    static int32_t None(IdaHandle* handle)
    {
        if (handle != nullptr)
            *handle = nullptr;
        return kFailed;
    }
    static int32_t Zero(int32_t* count)
    {
        if (count != nullptr)
            *count = 0;
        return kFailed;
    }
};
} // namespace

std::shared_ptr<OlympusSdk> MissingOlympusSdk(const std::string& reason)
{
    return std::make_shared<MissingOlympusSdkImpl>(reason);
}
