#include "platform/videomemory/VideoMemoryQuery.h"

#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include <algorithm>
#include <climits>

namespace Platform
{
std::atomic<int64_t> VideoMemoryQuery::s_uploadedBytes{0};

namespace
{
// Total video memory in KiB through GLX_MESA_query_renderer, 0 when unavailable.
int64_t RendererVideoMemoryKiB()
{
    if (glXGetCurrentContext() == nullptr)
        return 0;
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr || !epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_query_renderer"))
        return 0;
    unsigned int megabytes = 0;
    if (!glXQueryCurrentRendererIntegerMESA(GLX_RENDERER_VIDEO_MEMORY_MESA, &megabytes))
        return 0;
    return static_cast<int64_t>(megabytes) * 1024;
}

// Whether GLX_MESA_query_renderer reports a renderer that shares the system's
// memory (unified memory) or draws without a GPU (not accelerated).
bool RendererUsesSystemMemory()
{
    if (glXGetCurrentContext() == nullptr)
        return false;
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr || !epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_query_renderer"))
        return false;
    unsigned int unified = 0;
    unsigned int accelerated = 1;
    if (!glXQueryCurrentRendererIntegerMESA(GLX_RENDERER_UNIFIED_MEMORY_ARCHITECTURE_MESA, &unified))
        unified = 0;
    if (!glXQueryCurrentRendererIntegerMESA(GLX_RENDERER_ACCELERATED_MESA, &accelerated))
        accelerated = 1;
    return unified != 0 || accelerated == 0;
}

int ClampKiB(int64_t kib)
{
    return static_cast<int>(std::clamp<int64_t>(kib, 0, INT_MAX));
}
} // namespace

VideoMemoryQuery& VideoMemoryQuery::Default()
{
    static VideoMemoryQuery query;
    return query;
}

void VideoMemoryQuery::Detect()
{
    m_queryEnum = 0;
    m_rendererKiB = 0;
    m_sharesSystemMemory = RendererUsesSystemMemory();
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info"))
        m_queryEnum = kNvxCurrentAvailable;
    else if (epoxy_has_gl_extension("GL_ATI_meminfo"))
        m_queryEnum = kAtiTextureFreeMemory;
    if (m_queryEnum != 0)
    {
        m_source = Source::Vendor;
        return;
    }
    m_rendererKiB = RendererVideoMemoryKiB();
    m_source = m_rendererKiB > 0 ? Source::Renderer : Source::Setting;
}

void VideoMemoryQuery::SetQueryEnum(int queryEnum)
{
    m_queryEnum = queryEnum;
    m_source = Source::Vendor;
}

std::array<int, 4> VideoMemoryQuery::QueryFreeKiB() const
{
    std::array<int, 4> values{};
    switch (m_source)
    {
    case Source::Vendor:
    {
        // The ATI query writes four values, hence room for four.
        GLint written[4] = {0, 0, 0, 0};
        glGetIntegerv(static_cast<GLenum>(m_queryEnum), written);
        for (int i = 0; i < 4; ++i)
            values[i] = std::max(0, written[i]);
        break;
    }
    case Source::Renderer: values[0] = ClampKiB(m_rendererKiB - GetUploadedBytes() / 1024); break;
    case Source::Setting: values[0] = ClampKiB(m_fallbackKiB - GetUploadedBytes() / 1024); break;
    }
    return values;
}
} // namespace Platform
