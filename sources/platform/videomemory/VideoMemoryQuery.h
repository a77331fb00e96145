#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace Platform
{
// Free video memory of the current GL context, in KiB. The vendor queries answer
// directly; on drivers without them (Mesa) the renderer's total video memory less
// what this process uploaded stands in, and without even that a configured figure.
// Call on the thread that owns the context.
class VideoMemoryQuery
{
public:
    // GL_GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX and GL_TEXTURE_FREE_MEMORY_ATI.
    static constexpr int kNvxCurrentAvailable = 0x9049;
    static constexpr int kAtiTextureFreeMemory = 0x87FC;

    enum class Source
    {
        Vendor,   // glGetIntegerv with the query enum
        Renderer, // the renderer's total less this process's uploads
        Setting,  // the fallback figure less this process's uploads
    };

    // Picks the source from the current context's extensions: the NVX enum when
    // "GL_NVX_gpu_memory_info" is offered, the ATI enum for "GL_ATI_meminfo", else
    // the renderer query when the window system offers it, else the setting.
    void Detect();

    Source GetSource() const { return m_source; }
    // Whether the renderer's video memory is the system's own memory: a software
    // renderer, or a GPU that the window system reports as sharing memory with the
    // processor. False where that cannot be told.
    bool SharesSystemMemory() const { return m_sharesSystemMemory; }
    void SetSharesSystemMemory(bool shares) { m_sharesSystemMemory = shares; }
    // The enum of the vendor query; the host may replace it, which selects the
    // vendor source.
    int GetQueryEnum() const { return m_queryEnum; }
    void SetQueryEnum(int queryEnum);
    void SetFallbackKiB(int64_t kib) { m_fallbackKiB = kib; }

    // Four values as the vendor query writes them; only the first, the free KiB,
    // has a meaning for every source. Never negative.
    std::array<int, 4> QueryFreeKiB() const;

    // Bytes this process holds in textures whose size it reports here; the
    // renderer and setting sources subtract them.
    static void AddUploadedBytes(int64_t delta) { s_uploadedBytes.fetch_add(delta); }
    static int64_t GetUploadedBytes() { return s_uploadedBytes.load(); }

    // The process-wide query that the application detects once at start.
    static VideoMemoryQuery& Default();

private:
    Source m_source = Source::Setting;
    int m_queryEnum = 0;
    int64_t m_rendererKiB = 0;
    bool m_sharesSystemMemory = false;
    int64_t m_fallbackKiB = 1024 * 1024;
    static std::atomic<int64_t> s_uploadedBytes;
};
} // namespace Platform
