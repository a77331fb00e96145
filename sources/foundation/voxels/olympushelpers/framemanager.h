#pragma once

#include "platform/olympussdk/OlympusSdk.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The pixels of one image of one channel of an area at given axis coordinates. The
// image is asked for at construction and released with the manager.
class FrameManager
{
public:
    FrameManager(OlympusSdk& sdk, IdaHandle accessor, IdaHandle area, const std::u16string& channelId,
                 const IdaAxisCoordinate* axes, int count);
    ~FrameManager();
    FrameManager(const FrameManager&) = delete;
    FrameManager& operator=(const FrameManager&) = delete;

    bool HasImage() const { return m_hImage != nullptr; }
    // The rectangle's samples, rows packed; null when the library gave none. The
    // buffer stays the manager's.
    uint8_t* GetImageBody(const IdaRect& rect);
    // Bytes of the buffer GetImageBody returned.
    uint64_t GetBodySize() const { return m_bodySize; }

private:
    OlympusSdk& m_sdk;
    IdaHandle m_accessor;
    IdaHandle m_area;
    std::u16string m_channelId;
    std::vector<IdaAxisCoordinate> m_axes;
    int m_count;
    IdaHandle m_hImage = nullptr;
    IdaRect m_rect;
    std::unique_ptr<uint8_t[]> m_body;
    uint64_t m_bodySize = 0;
};
