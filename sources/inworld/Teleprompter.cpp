#include "inworld/Teleprompter.h"

#include "configsettings/ConfigManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "inworld/GUIFramebuffer.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/Texture.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIScrollWindow.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <epoxy/gl.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr const char* kScrollingList = "ScrollingList";
constexpr const char* kText = "TeleprompterText";
// Indexed by "teleprompterFontSize".
constexpr const char* kFontStyles[] = {"Large", "Medium", "Regular", "Small", "Smaller", "Smallest"};
constexpr int kFontStyleCount = int(sizeof(kFontStyles) / sizeof(kFontStyles[0]));
constexpr int kDotsPerInch = 144;
// Text is wrapped this far inside the page's width.
constexpr int kWrapWidth = 580;
// Scene units per pixel of the tall page.
constexpr float kUnitsPerPixel = 0.0025f;
// Converts the list's scrolling length in points into the window's offset units at
// which the last line has reached the top of the page.
constexpr float kOffsetPerPoint = 0.005f * 0.99865615f;
constexpr float kOffsetAtTop = 1.8553454f;

bool FinitePosition(const glm::vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

int MaxTextureSize()
{
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size > 0 ? int(size) : 16384;
}
} // namespace

Teleprompter::Teleprompter(ITeleprompterHost& host) : m_host(host), m_fbo(std::make_unique<FBO>()) {}

Teleprompter::~Teleprompter()
{
    ConfigManager::SetVec3Variable("teleprompterPosition", m_position);
    ConfigManager::SaveConfig();
    if (ConfigManager::m_variableChangedCallback)
        ConfigManager::m_variableChangedCallback();
    delete m_gui;
}

void Teleprompter::Init()
{
    delete m_gui;
    m_gui = GUILoader::GetInstance().LoadDOC("Teleprompter.xml");
    if (!m_gui)
        LogMessage(LogError, "Teleprompter: \"Teleprompter.xml\" could not be loaded; the page stays empty");
    m_fbo->Init(kPageWidth, kPageHeight, false, true, false, true);

    const glm::vec3 position = ConfigManager::GetVec3Variable("teleprompterPosition");
    if (FinitePosition(position))
        m_position = position;
    const float speed = ConfigManager::GetFloatVariable("scrollSpeed");
    if (std::isfinite(speed))
        m_scrollSpeed = speed;
    m_singleScript = ConfigManager::GetBoolVariable("SingleScript");
    LayOutFirst();
}

void Teleprompter::LayOutFirst()
{
    const std::vector<std::string> names = m_host.GetScriptNames();
    if (names.empty())
        SetText(kHelpText);
    else
        SetScript(names.front());
}

std::vector<std::string> Teleprompter::GetScriptNames() const
{
    return m_host.GetScriptNames();
}

void Teleprompter::SetScript(std::string name)
{
    // Scripts and the text engine's native text are both UTF-8: no conversion, and
    // the process locale is left alone.
    SetText(m_host.GetScript(name));
    m_currentScript = std::move(name);
}

void Teleprompter::SetText(const std::string& text)
{
    m_currentScript.clear();
    TextEngine& engine = TextEngine::GetInstance();
    const glm::ivec2 savedDpi = engine.GetDPI();
    engine.SetDPI(kDotsPerInch, kDotsPerInch);
    const int fontSize = std::clamp(ConfigManager::GetIntVariable("teleprompterFontSize"), 0, kFontStyleCount - 1);
    const int32_t style = engine.GetFontStyleIndex(kFontStyles[fontSize]);
    const std::string wrapped = engine.IsInitialised() ? engine.GetWordWrappedString(text, kWrapWidth, style) : text;
    float lineHeight = 0.0f;
    const glm::ivec2 measured =
        engine.IsInitialised() ? engine.MeasureString(wrapped, glm::ivec4(255), style, &lineHeight) : glm::ivec2(0);
    const float height = float(measured.y);

    auto* list = m_gui ? dynamic_cast<GUIScrollWindow*>(m_gui->FindChild(kScrollingList)) : nullptr;
    if (list)
        list->SetScrollingLength(height);
    engine.SetDPI(savedDpi.x, savedDpi.y);

    GUIElement* textElement = m_gui ? m_gui->FindChild(kText) : nullptr;
    if (textElement)
        textElement->SetLayoutAnchor(LayoutAnchor::Top, LayoutAnchor::Pt, lineHeight * 0.5f);

    int pageHeight = kPageHeight;
    if (m_singleScript)
    {
        m_pageHeight = lineHeight * 0.5f + height;
        // A framebuffer taller than GL allows would be incomplete.
        pageHeight = std::clamp(int(m_pageHeight), 1, MaxTextureSize());
        m_pageHeight = std::min(m_pageHeight, float(pageHeight));
    }
    if (m_fbo->GetID() != FBO::kNoFramebuffer)
        m_fbo->Resize(kPageWidth, pageHeight);

    if (auto* label = dynamic_cast<GUILabel*>(textElement))
        label->SetTextAndSize(wrapped, style, true);
    m_scrollOffset = 0.0f;
}

void Teleprompter::Reload()
{
    if (!m_currentScript.empty())
        SetScript(m_currentScript);
}

void Teleprompter::SetSingleScript(bool single)
{
    m_singleScript = single;
    m_needsLayout = true;
}

void Teleprompter::UpdateLayout()
{
    if (m_needsLayout || m_host.GetScriptsDirty())
    {
        const std::vector<std::string> names = m_host.GetScriptNames();
        if (names.empty())
            SetText(kHelpText);
        else if (!m_currentScript.empty())
            SetScript(m_currentScript);
        else
            SetScript(names.front());
        m_needsLayout = false;
        m_host.ClearScriptsDirty();
    }
    const glm::ivec2 size = m_fbo->GetSize();
    if (!m_gui || size.x <= 0 || size.y <= 0)
        return;
    GUILayoutContext surface;
    surface.halfHeight = 1.0f;
    surface.aspect = float(size.x) / float(size.y);
    surface.widthPixels = size.x;
    surface.heightPixels = size.y;
    surface.pointsPerPixelX = 72.0f / float(kDotsPerInch);
    surface.pointsPerPixelY = 72.0f / float(kDotsPerInch);
    m_gui->UpdateLayout(surface, 0.0f, true);
}

void Teleprompter::Update(float dt)
{
    if (!m_isEnabled || m_host.GetNarrationState() == 2)
        return;
    UpdateLayout();
    if (!m_texture)
        return;

    const float previous = m_scrollOffset;
    if (m_autoScroll && std::isfinite(dt))
        m_scrollOffset += dt * m_scrollSpeed;
    auto* list = m_gui ? dynamic_cast<GUIScrollWindow*>(m_gui->FindChild(kScrollingList)) : nullptr;
    const float length = list ? list->GetScrollingLength() : 0.0f;
    m_scrollEnd = length * kOffsetPerPoint - kOffsetAtTop;
    if (m_scrollEnd <= m_scrollOffset)
    {
        m_scrollOffset = previous;
        m_autoScroll = false;
    }
    if (list)
        list->SetOffset(m_scrollOffset);
    if (GeometryRenderer* renderer = m_host.GetGeometryRenderer())
        QueuePage(*renderer);
}

void Teleprompter::QueuePage(GeometryRenderer& renderer) const
{
    const glm::vec3 head = m_host.GetHeadPosition();
    const glm::vec3 toHead = head - m_position;
    const float distance = glm::length(toHead);
    // A page at the head, or a pose not known, has no direction to face.
    if (!(distance > 1e-6f) || !std::isfinite(distance))
        return;
    const glm::vec3 v = toHead / distance;
    glm::vec3 right(-v.y, v.x, 0.0f);
    glm::vec3 up(-v.x * v.z, -v.y * v.z, v.x * v.x + v.y * v.y);
    // Looking straight up or down: any horizontal right will do.
    if (glm::length(right) < 1e-6f)
    {
        right = glm::vec3(1.0f, 0.0f, 0.0f);
        up = glm::cross(right, v);
    }
    right = glm::normalize(right);
    up = glm::normalize(up);
    if (m_singleScript)
        up *= m_pageHeight * kUnitsPerPixel;

    const glm::ivec3 red(255, 0, 0);
    renderer.AddOpaqueVertex(m_position - 0.5f * up - 0.6666667f * right, 0.0025f, red);
    renderer.AddOpaqueVertex(m_position + 0.6666667f * right - 0.5f * up, 0.0025f, red);
    renderer.AddOpaqueVertex(m_position + 0.5f * up - 0.6666667f * right, 0.0025f, red);
    renderer.SetTexture(m_texture, glm::ivec2(0), glm::ivec2(0));
    renderer.CommitPlanes();
}

void Teleprompter::PreDrawGUI()
{
    if (!m_isEnabled || !m_gui)
        return;
    const glm::ivec2 size = m_fbo->GetSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    DrawGUIIntoFramebuffer(*m_gui, *m_fbo, glm::ivec2(kDotsPerInch));
    m_texture = m_fbo->GetTexture();
}
