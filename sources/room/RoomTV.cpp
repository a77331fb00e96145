#include "room/RoomManager.h"

#include "hostcallback/HostCallback.h"
#include "room/IRoomHost.h"
#include "tqframework/OffscreenPassState.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqscene/SceneNode.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// The picture's rows without padding, bottom row first as GL reads them.
std::vector<uint8_t> PackedRows(const Raster& picture, int bytesPerPixel)
{
    const glm::ivec3 size = picture.GetSize();
    const size_t row = size_t(size.x) * size_t(bytesPerPixel);
    std::vector<uint8_t> packed(row * size_t(size.y));
    for (int y = 0; y < size.y; ++y)
        std::memcpy(packed.data() + row * size_t(y), picture.GetScanLinePtr(y, 0, true), row);
    return packed;
}

// One grey channel spread over red, green and blue.
std::vector<uint8_t> GreyToRgb(const std::vector<uint8_t>& grey)
{
    std::vector<uint8_t> rgb(grey.size() * 3);
    for (size_t i = 0; i < grey.size(); ++i)
        rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = grey[i];
    return rgb;
}

// The TV is drawn outside the frame, while the window's framebuffer, viewport,
// clear colour, blending, depth test, culling and program are the frame's: it keeps
// them as it found them. The program bound last is not known here, so the shaders'
// record of it is dropped both ways.
class TVDrawState
{
public:
    TVDrawState()
    {
        glGetIntegerv(GL_CURRENT_PROGRAM, &m_program);
        TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
    }
    ~TVDrawState()
    {
        glUseProgram(GLuint(m_program));
        TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
    }
    TVDrawState(const TVDrawState&) = delete;
    TVDrawState& operator=(const TVDrawState&) = delete;

private:
    const TQ::OffscreenPassState m_pass;
    GLint m_program = 0;
};
} // namespace

void RoomManager::SetTVTexture()
{
    const TQ::TexturePtr& texture = m_tvFrameBuffer.GetTexture();
    for (SceneNode* tv : m_tvNodes)
    {
        if (tv->GetProxies().empty())
            continue;
        const TQ::MaterialInstancePtr& material = tv->GetProxies().front().GetMaterialInstance();
        if (!material)
            continue;
        std::vector<TQ::TexturePtr>& textures = material->GetTextures();
        if (textures.empty())
            textures.push_back(texture);
        else
            textures.front() = texture;
    }
}

void RoomManager::SetTVFullyLit(bool fullyLit)
{
    for (SceneNode* tv : m_tvNodes)
        if (!tv->GetProxies().empty())
            tv->GetProxies().front().SetFullyLit(fullyLit);
}

bool RoomManager::ShowOnTV(const Raster& picture)
{
    const Raster::DataType type = picture.GetDataType();
    if (type != Raster::R8 && type != Raster::RGB8 && type != Raster::RGBA8)
    {
        LogMessage(LogWarning, "The room's TV cannot show a picture of data type %d", int(type));
        return false;
    }
    const glm::ivec3 size = picture.GetSize();
    if (!picture.Valid() || size.x <= 0 || size.y <= 0 || !m_tvReady)
        return false;
    std::vector<uint8_t> pixels = PackedRows(picture, int(picture.GetBytesPerVoxel()));
    if (type == Raster::R8)
        pixels = GreyToRgb(pixels);
    const GLenum format = type == Raster::RGBA8 ? GL_RGBA : GL_RGB;

    const TVDrawState kept;
    m_tvFrameBuffer.Resize(size.x, size.y);
    const TQ::TexturePtr& texture = m_tvFrameBuffer.GetTexture();
    if (!texture)
        return false;
    GLint unpack = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, texture->GetName());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.x, size.y, format, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
    SetTVTexture();
    SetTVFullyLit(true);
    return true;
}

void RoomManager::DisplayRaster(const Raster& picture, bool keep)
{
    // A picture the TV cannot show leaves the display as it was.
    if (!ShowOnTV(picture))
        return;
    m_displayState = 1;
    if (keep)
        m_lastPicture = picture;
}

void RoomManager::DisplaySlideRaster()
{
    if (m_lastPicture.Valid() && m_displayState == 1)
        DisplayRaster(m_lastPicture, false);
}

void RoomManager::DisplayOffscreenCapture(const Raster& frame, float progress)
{
    if (!m_progressBarOpen)
        OpenProgressBar("Video Rendering");
    UpdateProgressBar(progress);
    const int state = m_displayState;
    DisplayRaster(frame, false);
    m_displayState = state;
    if (state == 0)
        SetTVFullyLit(false);
}

void RoomManager::SetDisplayState(int state)
{
    m_displayState = state;
    if (state == 0)
        SetTVFullyLit(false);
}

void RoomManager::UpdateDisplayContent()
{
    if (!m_tvReady)
        return;
    {
        const TVDrawState kept;
        DrawTVText();
    }
    SetTVTexture();
}

void RoomManager::DrawTVText()
{
    m_tvFrameBuffer.Bind();
    glClearColor(m_tvClearColour.r, m_tvClearColour.g, m_tvClearColour.b, m_tvClearColour.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, kTVWidth, kTVHeight);
    TextEngine& text = TextEngine::GetInstance();
    if (text.IsInitialised() && !m_textLines.empty())
    {
        text.SetDPI(72, 72);
        text.SetViewportSize(glm::ivec2(kTVWidth, kTVHeight));
        text.AddText(m_textLines, glm::ivec4(255, 255, 255, 255), m_tvFontStyle, glm::vec2(30.0f, 10.0f));
        text.Flush();
    }
}

void RoomManager::ClearFrameBuffer()
{
    if (!m_tvReady)
        return;
    const TVDrawState kept;
    m_tvFrameBuffer.Bind();
    glClearColor(m_tvClearColour.r, m_tvClearColour.g, m_tvClearColour.b, m_tvClearColour.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void RoomManager::PushTextline(const char* format, ...)
{
    if (!format)
        return;
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    m_textLines += '\n';
    m_textLines += line;
}

void RoomManager::SetProgressCallback(HostCallbackRef& slot, IHostCallback* callback)
{
    std::lock_guard<std::mutex> lock(m_progressCallbackMutex);
    slot = callback;
}

HostCallbackRef RoomManager::ProgressCallback(const HostCallbackRef& slot) const
{
    std::lock_guard<std::mutex> lock(m_progressCallbackMutex);
    return slot;
}

void RoomManager::OpenProgressBar(const std::string& title)
{
    const HostCallbackRef callback = ProgressCallback(m_openProgressBar);
    if (!callback)
        return;
    m_progressBarOpen = true;
    if (m_host)
        m_host->ShowHudProgressBar();
    callback->PerformVoidCallbackStringArg(title.c_str());
}

void RoomManager::UpdateProgressBar(float fraction)
{
    const HostCallbackRef callback = ProgressCallback(m_updateProgressBar);
    if (!callback || !std::isfinite(fraction) || fraction >= 1.0f)
        return;
    callback->PerformVoidCallbackFloatArg(fraction * 100.0f);
    if (m_host)
        m_host->SetHudProgressValue(fraction);
}

void RoomManager::CloseProgressBar()
{
    const HostCallbackRef callback = ProgressCallback(m_closeProgressBar);
    if (!callback)
        return;
    callback->PerformVoidCallback();
    m_progressBarOpen = false;
    if (m_host)
        m_host->HideHudProgressBar();
}
