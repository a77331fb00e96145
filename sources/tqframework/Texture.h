#pragma once

#include <cstdint>
#include <memory>

class PVRReader;

namespace TQ
{
class Texture;
using TexturePtr = std::shared_ptr<Texture>;

// One GL texture object, always held through a shared pointer; the GL texture is
// deleted when the last holder lets go. The header fields describe the image a
// reader put into it.
class Texture
{
public:
    static constexpr uint32_t kNoName = 0xFFFFFFFFu;

    // A new texture with a newly generated GL name; not a cube map.
    static TexturePtr Create();
    ~Texture();

    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Makes the unit active and binds to the cube-map target for a cube, else 2-D.
    void Bind(int unit);
    void Unbind();
    void Bind3D(int unit);
    void Unbind3D();
    void BindMultisample(int unit);
    void UnbindMultisample();

    uint32_t GetName() const { return m_name; }
    int GetUnit() const { return m_unit; }
    bool IsCube() const { return m_isCube; }
    uint32_t GetPixelFormat() const { return m_pixelFormat; }
    uint32_t GetPixelFormatHigh() const { return m_pixelFormatHigh; }
    uint32_t GetColourSpace() const { return m_colourSpace; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetMipCount() const { return m_mipCount; }
    // Records the size of an image uploaded by code other than a reader.
    void SetSize(uint32_t width, uint32_t height)
    {
        m_width = width;
        m_height = height;
    }

private:
    Texture() = default;
    friend class ::PVRReader;

    uint32_t m_pixelFormat = 0;
    uint32_t m_pixelFormatHigh = 0;
    uint32_t m_colourSpace = 0;
    uint32_t m_height = 0;
    uint32_t m_width = 0;
    uint32_t m_mipCount = 0;
    bool m_isCube = false;
    uint32_t m_name = kNoName;
    int32_t m_unit = 0;
};
} // namespace TQ
