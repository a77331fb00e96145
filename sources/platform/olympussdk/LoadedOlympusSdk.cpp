#include "platform/olympussdk/OlympusSdk.h"

#include "platform/sharedlibrary/LoadedVendorLibrary.h"

namespace
{
extern "C"
{
using InitializeFn = int32_t (*)(int32_t);
using TerminateFn = int32_t (*)();
using GetAccessorFn = int32_t (*)(const char16_t*, IdaHandle*);
using ReleaseAccessorFn = int32_t (*)(IdaHandle*);
using AccessorFn = int32_t (*)(IdaHandle);
using OpenFn = int32_t (*)(IdaHandle, const char16_t*, int32_t, IdaHandle*);
using ReleaseFn = int32_t (*)(IdaHandle, IdaHandle);
using CountFn = int32_t (*)(IdaHandle, IdaHandle, int32_t*);
using GetGroupFn = int32_t (*)(IdaHandle, IdaHandle, int32_t, IdaHandle*);
using GetNumOfAreaFn = int32_t (*)(IdaHandle, IdaHandle, int32_t, int32_t*);
using GetAreaFn = int32_t (*)(IdaHandle, IdaHandle, int32_t, int32_t, IdaHandle*);
using GetAreaPropertyFn = int32_t (*)(IdaHandle, IdaHandle, const char16_t*, const IdaPropertyFilter*, IdaHandle*);
using GetPropertyValueFn = int32_t (*)(IdaHandle, IdaHandle, const char16_t*, IdaValue*, int32_t, int32_t*);
using GetLUTFn = int32_t (*)(IdaHandle, IdaHandle, const char16_t*, int32_t*, int32_t*, int32_t*, int32_t, int32_t*);
using GetImageFn = int32_t (*)(IdaHandle, IdaHandle, const char16_t*, const IdaAxisCoordinate*, int32_t, IdaHandle*);
using GetImageBodyFn = int32_t (*)(IdaHandle, IdaHandle, const IdaRect*, uint8_t*, uint64_t, uint64_t*);
}

class LoadedOlympusSdk final : public LoadedVendorLibrary<OlympusSdk>
{
public:
    using LoadedVendorLibrary::LoadedVendorLibrary;

    void ResolveExports(ExportTable& get)
    {
        get(m_initialize, "Initialize");
        get(m_terminate, "Terminate");
        get(m_getAccessor, "GetAccessor");
        get(m_releaseAccessor, "ReleaseAccessor");
        get(m_connect, "Connect");
        get(m_disconnect, "Disconnect");
        get(m_open, "Open");
        get(m_close, "Close");
        get(m_getNumOfGroups, "GetNumOfGroups");
        get(m_getGroup, "GetGroup");
        get(m_releaseGroup, "ReleaseGroup");
        get(m_getNumOfLevels, "GetNumOfLevels");
        get(m_getNumOfArea, "GetNumOfArea");
        get(m_getArea, "GetArea");
        get(m_releaseArea, "ReleaseArea");
        get(m_getAreaProperty, "GetAreaProperty");
        get(m_getPropertyValue, "GetPropertyValue");
        get(m_releaseProperty, "ReleaseProperty");
        get(m_getLUT, "GetLUT");
        get(m_getImage, "GetImage");
        get(m_getImageBody, "GetImageBody");
        get(m_releaseImage, "ReleaseImage");
    }

    int32_t Initialize(int32_t reserved) override { return m_initialize(reserved); }
    int32_t Terminate() override { return m_terminate(); }
    int32_t GetAccessor(const char16_t* path, IdaHandle* accessor) override { return m_getAccessor(path, accessor); }
    int32_t ReleaseAccessor(IdaHandle* accessor) override { return m_releaseAccessor(accessor); }
    int32_t Connect(IdaHandle accessor) override { return m_connect(accessor); }
    int32_t Disconnect(IdaHandle accessor) override { return m_disconnect(accessor); }
    int32_t Open(IdaHandle accessor, const char16_t* path, int32_t mode, IdaHandle* file) override
    {
        return m_open(accessor, path, mode, file);
    }
    int32_t Close(IdaHandle accessor, IdaHandle file) override { return m_close(accessor, file); }
    int32_t GetNumOfGroups(IdaHandle accessor, IdaHandle file, int32_t* count) override
    {
        return m_getNumOfGroups(accessor, file, count);
    }
    int32_t GetGroup(IdaHandle accessor, IdaHandle file, int32_t index, IdaHandle* group) override
    {
        return m_getGroup(accessor, file, index, group);
    }
    int32_t ReleaseGroup(IdaHandle accessor, IdaHandle group) override { return m_releaseGroup(accessor, group); }
    int32_t GetNumOfLevels(IdaHandle accessor, IdaHandle group, int32_t* count) override
    {
        return m_getNumOfLevels(accessor, group, count);
    }
    int32_t GetNumOfArea(IdaHandle accessor, IdaHandle group, int32_t level, int32_t* count) override
    {
        return m_getNumOfArea(accessor, group, level, count);
    }
    int32_t GetArea(IdaHandle accessor, IdaHandle group, int32_t level, int32_t index, IdaHandle* area) override
    {
        return m_getArea(accessor, group, level, index, area);
    }
    int32_t ReleaseArea(IdaHandle accessor, IdaHandle area) override { return m_releaseArea(accessor, area); }
    int32_t GetAreaProperty(IdaHandle accessor, IdaHandle area, const char16_t* name, const IdaPropertyFilter* filter,
                            IdaHandle* property) override
    {
        return m_getAreaProperty(accessor, area, name, filter, property);
    }
    int32_t GetPropertyValue(IdaHandle accessor, IdaHandle property, const char16_t* key, IdaValue* values,
                             int32_t capacity, int32_t* count) override
    {
        return m_getPropertyValue(accessor, property, key, values, capacity, count);
    }
    int32_t ReleaseProperty(IdaHandle accessor, IdaHandle property) override
    {
        return m_releaseProperty(accessor, property);
    }
    int32_t GetLUT(IdaHandle accessor, IdaHandle area, const char16_t* channelId, int32_t* red, int32_t* green,
                   int32_t* blue, int32_t capacity, int32_t* count) override
    {
        return m_getLUT(accessor, area, channelId, red, green, blue, capacity, count);
    }
    int32_t GetImage(IdaHandle accessor, IdaHandle area, const char16_t* channelId, const IdaAxisCoordinate* axes,
                     int32_t axisCount, IdaHandle* image) override
    {
        return m_getImage(accessor, area, channelId, axes, axisCount, image);
    }
    int32_t GetImageBody(IdaHandle accessor, IdaHandle image, const IdaRect* rect, uint8_t* buffer,
                         uint64_t bufferSize, uint64_t* size) override
    {
        return m_getImageBody(accessor, image, rect, buffer, bufferSize, size);
    }
    int32_t ReleaseImage(IdaHandle accessor, IdaHandle image) override { return m_releaseImage(accessor, image); }

private:
    InitializeFn m_initialize = nullptr;
    TerminateFn m_terminate = nullptr;
    GetAccessorFn m_getAccessor = nullptr;
    ReleaseAccessorFn m_releaseAccessor = nullptr;
    AccessorFn m_connect = nullptr;
    AccessorFn m_disconnect = nullptr;
    OpenFn m_open = nullptr;
    ReleaseFn m_close = nullptr;
    CountFn m_getNumOfGroups = nullptr;
    GetGroupFn m_getGroup = nullptr;
    ReleaseFn m_releaseGroup = nullptr;
    CountFn m_getNumOfLevels = nullptr;
    GetNumOfAreaFn m_getNumOfArea = nullptr;
    GetAreaFn m_getArea = nullptr;
    ReleaseFn m_releaseArea = nullptr;
    GetAreaPropertyFn m_getAreaProperty = nullptr;
    GetPropertyValueFn m_getPropertyValue = nullptr;
    ReleaseFn m_releaseProperty = nullptr;
    GetLUTFn m_getLUT = nullptr;
    GetImageFn m_getImage = nullptr;
    GetImageBodyFn m_getImageBody = nullptr;
    ReleaseFn m_releaseImage = nullptr;
};
} // namespace

std::shared_ptr<OlympusSdk> LoadOlympusSdk(const std::string& libraryPath)
{
    return LoadVendorLibrary<LoadedOlympusSdk>(libraryPath, MissingOlympusSdk);
}
