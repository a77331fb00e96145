#include "foundation/voxels/olympushelpers/framemanager.h"

#include "tqframework/tqassert.h"

#include <cstdio>
#include <exception>

FrameManager::FrameManager(OlympusSdk& sdk, IdaHandle accessor, IdaHandle area, const std::u16string& channelId,
                           const IdaAxisCoordinate* axes, int count)
    : m_sdk(sdk), m_accessor(accessor), m_area(area), m_channelId(channelId),
      m_axes(axes, axes + (count > 0 ? count : 0)), m_count(count > 0 ? count : 0)
{
    if (m_sdk.GetImage(m_accessor, m_area, m_channelId.c_str(), m_axes.data(), m_count, &m_hImage) != 0)
        m_hImage = nullptr;
}

FrameManager::~FrameManager()
{
    if (m_hImage != nullptr)
        m_sdk.ReleaseImage(m_accessor, m_hImage);
}

uint8_t* FrameManager::GetImageBody(const IdaRect& rect)
{
    m_rect = rect;
    ZVASSERT(m_hImage != NULL, "No image to fetch pixels from.");
    if (m_hImage == nullptr)
        return nullptr;
    uint64_t size = 0;
    const int32_t status = m_sdk.GetImageBody(m_accessor, m_hImage, &m_rect, nullptr, 0, &size);
    if (status != 0)
        std::printf("Error:GetImageBody: error code: %d\n", status);
    if (size == 0)
        return m_body.get();
    try
    {
        m_body.reset(new uint8_t[size]);
    }
    catch (const std::exception& e)
    {
        std::printf("exception %s\n", e.what());
        m_body.reset();
        m_bodySize = 0;
        return nullptr;
    }
    m_bodySize = size;
    if (m_sdk.GetImageBody(m_accessor, m_hImage, &m_rect, m_body.get(), size, &size) != 0)
    {
        // Nothing usable came back.
        m_body.reset();
        m_bodySize = 0;
        return nullptr;
    }
    return m_body.get();
}
