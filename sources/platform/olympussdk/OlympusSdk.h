#pragma once

#include "platform/sharedlibrary/VendorLibrary.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

// Handles of the Olympus image library: accessor, file, group, area, property, image.
using IdaHandle = void*;

// One value of a property: a 16-byte record whose payload starts at byte 8 and is,
// depending on the key, a 32-bit integer, a pair of them (bytes 8 and 12), an 8-byte
// number or a pointer to a UTF-16 text that the property owns.
struct IdaValue
{
    uint8_t bytes[16] = {};

    int32_t Int(int which = 0) const
    {
        int32_t v;
        std::memcpy(&v, bytes + 8 + 4 * which, sizeof(v));
        return v;
    }
    double Number() const
    {
        double v;
        std::memcpy(&v, bytes + 8, sizeof(v));
        return v;
    }
    const char16_t* Text() const
    {
        const char16_t* v;
        std::memcpy(&v, bytes + 8, sizeof(v));
        return v;
    }
    static IdaValue FromInts(int32_t a, int32_t b = 0)
    {
        IdaValue r;
        std::memcpy(r.bytes + 8, &a, 4);
        std::memcpy(r.bytes + 12, &b, 4);
        return r;
    }
    static IdaValue FromNumber(double v)
    {
        IdaValue r;
        std::memcpy(r.bytes + 8, &v, 8);
        return r;
    }
    static IdaValue FromText(const char16_t* text)
    {
        IdaValue r;
        std::memcpy(r.bytes + 8, &text, sizeof(text));
        return r;
    }
};
static_assert(sizeof(IdaValue) == 16);

// Axis kinds of an image's coordinates.
enum IdaAxisKind : int32_t
{
    IdaAxisTime = 0,
    IdaAxisZ = 1,
    IdaAxisLambda = 2,
};

// One coordinate of an image: a 32-bit axis kind and a 64-bit index, 16 bytes.
struct IdaAxisCoordinate
{
    int32_t kind = 0;
    int32_t reserved = 0;
    int64_t index = 0;

    bool operator==(const IdaAxisCoordinate& o) const { return kind == o.kind && index == o.index; }
};
static_assert(sizeof(IdaAxisCoordinate) == 16);

struct IdaRect
{
    int64_t x = 0, y = 0, width = 0, height = 0;
};

// Narrows a property to the entries whose key has this value.
struct IdaPropertyFilter
{
    const char16_t* key = nullptr;
    const char16_t* value = nullptr;
};

// What the engine uses of the Olympus image library "Idaldll". Calls answer a
// status, 0 on success. Behind it stand the loaded library, a stand-in that reports
// the library missing, and a scripted one for tests.
class OlympusSdk : public VendorLibrary
{
public:
    static constexpr const char* kLibraryName = "Idaldll";

    virtual int32_t Initialize(int32_t reserved) = 0;
    virtual int32_t Terminate() = 0;
    virtual int32_t GetAccessor(const char16_t* path, IdaHandle* accessor) = 0;
    virtual int32_t ReleaseAccessor(IdaHandle* accessor) = 0;
    virtual int32_t Connect(IdaHandle accessor) = 0;
    virtual int32_t Disconnect(IdaHandle accessor) = 0;
    virtual int32_t Open(IdaHandle accessor, const char16_t* path, int32_t mode, IdaHandle* file) = 0;
    virtual int32_t Close(IdaHandle accessor, IdaHandle file) = 0;
    virtual int32_t GetNumOfGroups(IdaHandle accessor, IdaHandle file, int32_t* count) = 0;
    virtual int32_t GetGroup(IdaHandle accessor, IdaHandle file, int32_t index, IdaHandle* group) = 0;
    virtual int32_t ReleaseGroup(IdaHandle accessor, IdaHandle group) = 0;
    virtual int32_t GetNumOfLevels(IdaHandle accessor, IdaHandle group, int32_t* count) = 0;
    virtual int32_t GetNumOfArea(IdaHandle accessor, IdaHandle group, int32_t level, int32_t* count) = 0;
    virtual int32_t GetArea(IdaHandle accessor, IdaHandle group, int32_t level, int32_t index, IdaHandle* area) = 0;
    virtual int32_t ReleaseArea(IdaHandle accessor, IdaHandle area) = 0;
    // 0 and a property handle when the area has the property (narrowed by the filter, if any).
    virtual int32_t GetAreaProperty(IdaHandle accessor, IdaHandle area, const char16_t* name,
                                    const IdaPropertyFilter* filter, IdaHandle* property) = 0;
    // Without a buffer: the number of values of the key; with one: up to capacity values.
    virtual int32_t GetPropertyValue(IdaHandle accessor, IdaHandle property, const char16_t* key, IdaValue* values,
                                     int32_t capacity, int32_t* count) = 0;
    virtual int32_t ReleaseProperty(IdaHandle accessor, IdaHandle property) = 0;
    virtual int32_t GetLUT(IdaHandle accessor, IdaHandle area, const char16_t* channelId, int32_t* red,
                           int32_t* green, int32_t* blue, int32_t capacity, int32_t* count) = 0;
    // A null image when the area has no image of that channel at those coordinates.
    virtual int32_t GetImage(IdaHandle accessor, IdaHandle area, const char16_t* channelId,
                             const IdaAxisCoordinate* axes, int32_t axisCount, IdaHandle* image) = 0;
    // Without a buffer: the bytes the rectangle needs; with one: its samples, rows packed.
    virtual int32_t GetImageBody(IdaHandle accessor, IdaHandle image, const IdaRect* rect, uint8_t* buffer,
                                 uint64_t bufferSize, uint64_t* size) = 0;
    virtual int32_t ReleaseImage(IdaHandle accessor, IdaHandle image) = 0;
};

std::shared_ptr<OlympusSdk> LoadOlympusSdk(const std::string& libraryPath);
std::shared_ptr<OlympusSdk> MissingOlympusSdk(const std::string& reason);
