#include "inworld/HUD.h"

#include "configsettings/ConfigManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "inworld/GUIFramebuffer.h"
#include "inworld/HudHost.h"
#include "inworld/LabelTextureFactory.h"
#include "tqframework/Texture.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <epoxy/gl.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
const glm::vec4 kWhite(255.0f);
const glm::vec4 kMessageBackground(0.05f, 0.1f, 0.125f, 1.0f);
const glm::vec4 kWarningBackground(0.235f, 0.0f, 0.0f, 0.1f);
// The message plane keeps the label's own colours, white on a dark band, and covers
// most of what stands behind it so that the text reads over a bright volume too.
const glm::ivec4 kMessageVertex(255, 255, 255, 230);
const glm::ivec4 kClearVertex(0, 0, 0, 0);
const glm::ivec4 kScaleBarColour(220, 220, 220, 255);
constexpr int kLabelMargin = 20;
// The label texture factory draws at this density.
constexpr int kLabelDpi = 72;
// Messages stand this far ahead of the head, in metres.
constexpr float kMessageDepth = 0.5f;
// The share of the view's width a message may take.
constexpr float kMessageRoomShare = 0.94f;
// Narrower wraps tried while a warning with its icon is still too wide.
constexpr int kWrapTries = 6;
const char* const kLineBreak = "<n>";
// The bar's nominal length in scene units.
constexpr float kBarLength = 0.015f;
// Beyond this the shown number would not fit an int.
constexpr float kLargestBarValue = 1.0e9f;

const char* const kMicOff = "MicOffIcon";
const char* const kGrabToMove = "GrabToMove";
const char* const kProgressBar = "ProgressBar";
const char* const kProgressBarOverlay = "ProgressBarOverlay";
const char* const kProgressValue = "ProgressValue";
const char* const kRecordingPanel = "RecordingPanel";
const char* const kTimestamp = "Timestamp";

// The placement axes: right, up and back (the view looks along minus back).
struct Axes
{
    glm::vec3 r, u, b;
};

Axes AxesOf(const TQ::Camera& camera)
{
    const glm::mat4& m = camera.GetTransform();
    return {glm::vec3(m[0]), glm::vec3(m[1]), glm::vec3(m[2])};
}

bool Due(uint64_t now, uint64_t start, int duration)
{
    return duration > 0 && now >= start && now - start < uint64_t(duration);
}

glm::vec3 Direction(const glm::vec3& v)
{
    const float length = glm::length(v);
    return length > 0.0f ? v / length : glm::vec3(0.0f);
}
} // namespace

HUD::HUD(IHudHost& host) : m_host(host), m_fbo(std::make_unique<FBO>())
{
    m_fadeTexture = TQ::Texture::Create();
    if (TextureManager::GetInstance().HasTexture("warningIconRed.pvr"))
        m_warningIcon = TextureManager::GetInstance().GetTexture("warningIconRed.pvr", false);
    else
        LogMessage(LogError, "Missing file: warningIconRed.pvr");
    m_scaleBar.labels = std::make_unique<LabelTextureFactory>();
    m_scaleBar.labels->Init();
    m_warningStart = m_messageStart = m_host.GetTimeMilliseconds();
}

HUD::~HUD()
{
    delete m_gui;
}

void HUD::Init(const glm::ivec2& size, const glm::ivec2& dpi)
{
    m_fbo->Init(size.x, size.y, false, true, true, true);
    delete m_gui;
    m_gui = GUILoader::GetInstance().LoadDOC("HUDTemplate.xml");
    m_dpi = glm::max(dpi, glm::ivec2(1));
    for (const char* name : {kMicOff, kProgressBar, kProgressBarOverlay, kRecordingPanel})
        SetShown(Find(name), false);
    SetShown(Find(kGrabToMove), ConfigManager::GetBoolVariable("grabMove") && !m_host.IsMirrorModeEnabled());
    // Named once here, so that a template lacking one is reported at start.
    for (const char* name : {kGrabToMove, kProgressValue, kTimestamp})
        Find(name);
}

GUIElement* HUD::Find(const char* name) const
{
    if (!m_gui)
        return nullptr;
    GUIElement* element = m_gui->FindChild(name);
    const std::string tag = std::string("|") + name + "|";
    if (!element && m_missingLogged.find(tag) == std::string::npos)
    {
        m_missingLogged += tag;
        LogMessage(LogError, "HUDTemplate.xml has no element \"%s\"; what needs it is not shown", name);
    }
    return element;
}

void HUD::SetShown(GUIElement* element, bool shown)
{
    if (element)
        element->SetVisible(shown);
}

bool HUD::IsShown(const GUIElement* element)
{
    return element && element->IsVisible();
}

glm::vec2 HUD::MessageRoom() const
{
    // The view's half-width and half-height at the message's depth (on the narrower
    // side of an off-axis view), less a margin on either side and the message's offset.
    const TQ::Camera* camera = m_host.GetCamera();
    if (!camera)
        return glm::vec2(0.0f);
    const glm::mat4& projection = camera->GetProjection();
    const glm::vec2 spread(projection[0][0], projection[1][1]);
    const glm::vec2 skew(std::abs(projection[2][0]), std::abs(projection[2][1]));
    const float depth = kMessageDepth - m_messageOffset.z;
    if (!(spread.x > 0.0f) || !(spread.y > 0.0f) || !std::isfinite(spread.x) || !std::isfinite(spread.y) ||
        !(skew.x < 1.0f) || !(skew.y < 1.0f) || !(depth > 0.0f))
        return glm::vec2(0.0f);
    const glm::vec2 offset(std::abs(m_messageOffset.x), std::abs(m_messageOffset.y));
    return glm::max(kMessageRoomShare * depth * (glm::vec2(1.0f) - skew) / spread - offset, glm::vec2(0.0f));
}

std::string HUD::WrapToWidth(const std::string& text, int width, int32_t style)
{
    // Each line the text already has is wrapped on its own.
    TextEngine& engine = TextEngine::GetInstance();
    std::string wrapped;
    size_t begin = 0;
    while (begin <= text.size())
    {
        const size_t end = std::min(text.find(kLineBreak, begin), text.size());
        const std::string line = text.substr(begin, end - begin);
        const std::string shortened = engine.GetWordWrappedString(line, width, style);
        if (!wrapped.empty() || begin > 0)
            wrapped += kLineBreak;
        wrapped += shortened.empty() ? line : shortened;
        begin = end + std::strlen(kLineBreak);
    }
    return wrapped;
}

glm::vec4 HUD::ViewShape() const
{
    const TQ::Camera* camera = m_host.GetCamera();
    if (!camera)
        return glm::vec4(0.0f);
    const glm::mat4& projection = camera->GetProjection();
    return {projection[0][0], projection[1][1], projection[2][0], projection[2][1]};
}

void HUD::BuildMessageLabel(const std::string& text, const glm::vec4& background, bool warning)
{
    m_messageText = text;
    m_messageBackground = background;
    m_messageIsWarning = warning;
    m_messageScale = m_messageAskedScale;
    m_messageFittedTo = ViewShape();
    ILabelTextureFactory* factory = m_host.GetLabelTextureFactory();
    if (!factory)
        return;
    TextEngine& engine = TextEngine::GetInstance();
    const int32_t style = engine.GetFontStyleIndex("Large");
    // Measured at the density the label is drawn at.
    const glm::ivec2 dpi = engine.GetDPI();
    engine.SetDPI(kLabelDpi, kLabelDpi);
    const auto measure = [&](const std::string& shown) {
        return engine.MeasureString(shown, glm::ivec4(kWhite), style) + glm::ivec2(kLabelMargin);
    };
    std::string shown = text;
    glm::ivec2 size = measure(shown);
    // A message wider than the view is broken into lines that stand whole in it. A
    // warning leaves room for its icon, a square as high as the label, beside it:
    // more lines make the icon wider, so the narrowest of a few wraps is kept.
    const glm::vec2 room = MessageRoom();
    const float across = room.x / m_messageScale;
    const auto reach = [warning](const glm::ivec2& s) { return float(s.x + (warning ? 2 * s.y : 0)); };
    if (across > 0.0f && reach(size) > across)
    {
        int width = int(across) - kLabelMargin - (warning ? 2 * size.y : 0);
        for (int tries = 0; tries < kWrapTries && width > kLabelMargin; ++tries, width = width * 9 / 10)
        {
            const std::string wrapped = WrapToWidth(text, width, style);
            const glm::ivec2 wrappedSize = measure(wrapped);
            if (reach(wrappedSize) < reach(size))
            {
                shown = wrapped;
                size = wrappedSize;
            }
            if (reach(size) <= across)
                break;
        }
    }
    // A text too long to stand whole even in lines (a long warning, whose icon grows
    // with each line) is drawn smaller, at the scale at which it does.
    if (room.x > 0.0f && room.y > 0.0f && size.x > 0 && size.y > 0)
        m_messageScale = std::min({m_messageScale, room.x / reach(size), room.y / float(size.y)});
    engine.SetDPI(dpi.x, dpi.y);
    m_messageTexture = factory->GetLabelTexture(shown, kWhite, background, style, size, true);
    m_messageSize = size;
}

void HUD::ShowMessage(const std::string& text, int durationMs, float scale, const glm::vec3& offset)
{
    m_messageAskedScale = scale;
    m_messageOffset = offset;
    BuildMessageLabel(text, kMessageBackground, false);
    m_messageStart = m_host.GetTimeMilliseconds();
    m_messageDuration = durationMs;
}

void HUD::ShowWarning(const std::string& text, int durationMs)
{
    m_messageAskedScale = kDefaultScale;
    BuildMessageLabel(text, kWarningBackground, true);
    m_warningStart = m_host.GetTimeMilliseconds();
    m_warningDuration = durationMs;
}

void HUD::ShowFrameMessage(const std::string& text)
{
    m_messageAskedScale = kDefaultScale;
    BuildMessageLabel(text, kMessageBackground, false);
    m_frameMessage = true;
}

void HUD::ShowProgressBar()
{
    m_progressVisible = true;
    SetShown(Find(kProgressBar), true);
    SetShown(Find(kProgressBarOverlay), true);
}

void HUD::HideProgressBar()
{
    m_progressVisible = false;
    SetShown(Find(kProgressBar), false);
    SetShown(Find(kProgressBarOverlay), false);
    if (GUIElement* value = Find(kProgressValue))
        value->SetLayoutAnchor(LayoutAnchor::Width, LayoutAnchor::Rel, 0.0f);
}

void HUD::SetProgressValue(float fraction)
{
    if (!m_progressVisible || !std::isfinite(fraction))
        return;
    if (GUIElement* value = Find(kProgressValue))
        value->SetLayoutAnchor(LayoutAnchor::Width, LayoutAnchor::Rel, std::clamp(fraction, 0.0f, 1.0f) * 100.0f);
}

HUD::Inputs HUD::ReadInputs() const
{
    Inputs inputs;
    inputs.headset = m_host.IsHeadsetInUse();
    inputs.muted = m_host.IsMuted() && inputs.headset;
    inputs.recording = m_host.IsRecording();
    inputs.grab = ConfigManager::GetBoolVariable("grabMove") && inputs.headset && !m_host.IsMirrorModeEnabled();
    return inputs;
}

void HUD::PreDrawGUI()
{
    if (!m_gui)
        return;
    const Inputs inputs = ReadInputs();
    GUIElement* mic = Find(kMicOff);
    GUIElement* grab = Find(kGrabToMove);
    GUIElement* recording = Find(kRecordingPanel);
    const bool settled = (!mic || IsShown(mic) == inputs.muted) && (!grab || IsShown(grab) == inputs.grab) &&
                         !inputs.recording && !IsShown(recording) && !m_progressVisible;
    if (settled)
        return;

    SetShown(mic, inputs.muted);
    SetShown(grab, ConfigManager::GetBoolVariable("grabMove") && !m_host.IsMirrorModeEnabled());
    SetShown(recording, inputs.recording);
    if (inputs.recording)
        UpdateRecordingClock();
    if (m_progressVisible)
    {
        if (GUIElement* bar = Find(kProgressBar))
            bar->SetLayoutAnchor(LayoutAnchor::Top, LayoutAnchor::Rel, 50.0f);
        if (GUIElement* overlay = Find(kProgressBarOverlay))
            overlay->SetLayoutAnchor(LayoutAnchor::Top, LayoutAnchor::Rel, 49.0f);
    }
    RenderGUI();
}

void HUD::UpdateRecordingClock()
{
    auto* label = dynamic_cast<GUILabel*>(Find(kTimestamp));
    if (!label)
        return;
    const double time = m_host.GetSessionSeconds();
    // Whole seconds; a clock that is not running yet reads 0:00.
    const int seconds = std::isfinite(time) && time > 0.0 ? int(std::min(time, 359999.0)) : 0;
    const char* colour = seconds < 60 ? "EEEEEEFF" : seconds < 90 ? "E89C38FF" : "780000FF";
    const char* prefix = seconds >= 90 ? "<b>" : "";
    const char* suffix = seconds >= 90 ? "</b>" : "";
    char text[96];
    std::snprintf(text, sizeof(text), "%s<c#%s>%d:%02d</c>%s", prefix, colour, seconds / 60, seconds % 60, suffix);
    label->SetText(text, true);
}

void HUD::RenderGUI()
{
    const glm::ivec2 size = m_fbo->GetSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    GUILayoutContext surface;
    surface.halfHeight = 1.0f;
    surface.aspect = float(size.x) / float(size.y);
    surface.widthPixels = size.x;
    surface.heightPixels = size.y;
    surface.pointsPerPixelX = 72.0f / float(m_dpi.x);
    surface.pointsPerPixelY = 72.0f / float(m_dpi.y);
    m_gui->UpdateLayout(surface, 0.0f, true);

    DrawGUIIntoFramebuffer(*m_gui, *m_fbo, m_dpi);
    ++m_guiRenders;
}

void HUD::DrawAll()
{
    const uint64_t now = m_host.GetTimeMilliseconds();
    const bool messageDue = Due(now, m_messageStart, m_messageDuration) || m_frameMessage;
    const bool warningDue = Due(now, m_warningStart, m_warningDuration);
    const Inputs inputs = ReadInputs();
    if (!(inputs.muted || messageDue || warningDue || m_progressVisible || inputs.grab || inputs.recording))
        return;

    const TQ::Camera* camera = m_host.GetCamera();
    const TQ::VRWorldTransform* world = m_host.GetVRWorldTransform();
    if (!camera || !world || !m_host.GetGeometryRenderer())
        return;
    const Axes axes = AxesOf(*camera);
    const glm::vec3 centre = world->GetHeadPosition() + m_messageOffset.x * axes.r + m_messageOffset.y * axes.u +
                             m_messageOffset.z * axes.b;
    if (messageDue || warningDue)
    {
        QueueMessage(centre, warningDue);
        m_frameMessage = false;
    }
    QueueGUIPlane(centre, inputs);
}

void HUD::QueueMessage(const glm::vec3& centre, bool warningDue)
{
    // A view of another shape than the label was fitted to (a message shown before
    // the window's camera was set up, a window resized since) has it fitted again.
    if (m_messageTexture && ViewShape() != m_messageFittedTo)
        BuildMessageLabel(m_messageText, m_messageBackground, m_messageIsWarning);
    if (!m_messageTexture)
        return;
    GeometryRenderer& renderer = *m_host.GetGeometryRenderer();
    const Axes axes = AxesOf(*m_host.GetCamera());
    const glm::vec3 front = centre - kMessageDepth * axes.b;
    const float mw = float(m_messageSize.x) * m_messageScale;
    const float mh = float(m_messageSize.y) * m_messageScale;

    renderer.SetTexture(m_messageTexture, m_messageSize, m_messageSize / 2);
    renderer.AddVertex(front - mw * axes.r - mh * axes.u, 0.0f, kMessageVertex);
    renderer.AddVertex(front + mw * axes.r - mh * axes.u, 0.0f, kMessageVertex);
    renderer.AddVertex(front - mw * axes.r + mh * axes.u, 0.0f, kMessageVertex);
    renderer.CommitAlphaPlanes(true);

    if (warningDue && m_warningIcon)
    {
        renderer.SetTexture(m_warningIcon, glm::ivec2(int(mh)), glm::ivec2(0));
        renderer.AddVertex(front - (mw + 2.0f * mh) * axes.r + mh * axes.u, 0.0f, kMessageVertex);
        renderer.AddVertex(front - mw * axes.r + mh * axes.u, 0.0f, kMessageVertex);
        renderer.AddVertex(front - (mw + 2.0f * mh) * axes.r - mh * axes.u, 0.0f, kMessageVertex);
        renderer.CommitAlphaPlanes(true);
    }
}

void HUD::QueueGUIPlane(const glm::vec3& centre, const Inputs& inputs)
{
    if (!m_fbo->GetTexture())
        return;
    float d = 0.1f, a = 0.065f, b = 0.05f;
    if (inputs.headset && (m_progressVisible || inputs.muted || inputs.grab || inputs.recording))
    {
        d = 0.7f;
        a = 0.325f;
        b = 0.25f;
    }
    GeometryRenderer& renderer = *m_host.GetGeometryRenderer();
    const Axes axes = AxesOf(*m_host.GetCamera());
    const glm::vec3 front = centre - d * axes.b;
    renderer.SetTexture(m_fbo->GetTexture(), glm::ivec2(0), glm::ivec2(0));
    renderer.AddVertex(front - a * axes.r - b * axes.u, 0.0f, kClearVertex);
    renderer.AddVertex(front + a * axes.r - b * axes.u, 0.0f, kClearVertex);
    renderer.AddVertex(front - a * axes.r + b * axes.u, 0.0f, kClearVertex);
    renderer.CommitAlphaPlanes(true);
}

void HUD::DrawFade(float alpha)
{
    GeometryRenderer* renderer = m_host.GetGeometryRenderer();
    const TQ::Camera* camera = m_host.GetCamera();
    const TQ::VRWorldTransform* world = m_host.GetVRWorldTransform();
    if (!renderer || !camera || !world || !std::isfinite(alpha))
        return;
    const Axes axes = AxesOf(*camera);
    const glm::vec3 front = world->GetEyePosition() - 0.1f * axes.b;
    const uint8_t pixel[4] = {0, 0, 0, uint8_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f)};
    m_fadeTexture->Bind(0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    m_fadeTexture->Unbind();
    m_fadeTexture->SetSize(1, 1);

    renderer->AddVertex(front - 0.3f * axes.r - 0.3f * axes.u, 0.0f, kClearVertex);
    renderer->AddVertex(front + 0.3f * axes.r - 0.3f * axes.u, 0.0f, kClearVertex);
    renderer->AddVertex(front - 0.3f * axes.r + 0.3f * axes.u, 0.0f, kClearVertex);
    renderer->SetTexture(m_fadeTexture, glm::ivec2(0), glm::ivec2(0));
    renderer->CommitAlphaPlanes(true);
}

void HUD::OffScreenRender()
{
    HudScaleBarSource source;
    const TQ::Camera* camera = m_host.GetCamera();
    if (!m_host.GetScaleBarSource(source) || source.projectPath == "null" || !camera)
    {
        ClearScaleBar();
        return;
    }
    const std::string& unit = source.voxelUnit;
    const float factor = unit == "nm"           ? 1e-9f
                         : unit == "\xCE\xBCm" ? 1e-6f
                         : unit == "mm"         ? 0.001f
                         : unit == "cm"         ? 0.01f
                                                : 1.0f;
    const float distance = glm::length(source.modelTranslation - camera->GetPosition());
    const float length = factor / (camera->GetNear() + 0.01f) * distance / source.modelScale;
    UpdateScaleBar(length, unit.empty());
}

int HUD::RoundScaleBarValue(float v)
{
    const int n = int(v);
    float r = v;
    if (n >= 100)
        r = float((int(v + 0.5f) + 5) / 10 * 10);
    else if (n >= 10)
        r = float(int(float(int(v + 0.5f)) + 2.5f) / 5 * 5);
    return int(r + 0.5f);
}

void HUD::UpdateScaleBar(float metresPerUnit, bool inVoxels)
{
    if (!std::isfinite(metresPerUnit) || metresPerUnit <= 0.0f)
    {
        ClearScaleBar();
        return;
    }
    // A project in voxels after one in metres may give the same length.
    if (m_scaleBar.lastLength && *m_scaleBar.lastLength == metresPerUnit && m_scaleBar.lastInVoxels == inVoxels)
        return;
    m_scaleBar.lastLength = metresPerUnit;
    m_scaleBar.lastInVoxels = inVoxels;

    float v = metresPerUnit * kBarLength;
    std::string unit;
    if (inVoxels)
        unit = "voxels";
    else if (v < 1e-6f)
        v *= 1e9f, unit = "nm";
    else if (v < 0.001f)
        v *= 1e6f, unit = "\xCE\xBCm";
    else if (v < 0.01f)
        v *= 1000.0f, unit = "mm";
    else if (v < 1.0f)
        v *= 100.0f, unit = "cm";
    if (!(v > 0.0f) || v > kLargestBarValue)
    {
        LogMessage(LogWarning, "No scale bar for a bar of %g units", double(v));
        m_scaleBar.labelTexture.reset();
        return;
    }

    TextEngine& engine = TextEngine::GetInstance();
    engine.SetDPI(96, 96);
    const int32_t style = engine.GetFontStyleIndex("ScaleBar");
    const int k = RoundScaleBarValue(v);
    m_scaleBar.text = std::to_string(k) + " " + unit;
    ++m_scaleBar.builds;
    m_scaleBar.ratio = float(k) / v;
    m_scaleBar.labelSize = engine.MeasureString(m_scaleBar.text, glm::ivec4(kWhite), style);
    m_scaleBar.labelTexture = m_scaleBar.labels->GetLabelTexture(m_scaleBar.text, kWhite, glm::vec4(0.0f), style,
                                                                 m_scaleBar.labelSize, false);
}

void HUD::ClearScaleBar()
{
    m_scaleBar.labelTexture.reset();
    // A bar shown again at the same length is built again.
    m_scaleBar.lastLength.reset();
}

void HUD::NonGUIDraw()
{
    HudScaleBarSource source;
    const TQ::Camera* camera = m_host.GetCamera();
    if (!camera || !m_host.GetScaleBarSource(source))
        return;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[2] <= 0 || viewport[3] <= 0)
        return;
    const float n = camera->GetNear() + 0.01f;
    const float h = n * 0.57735026f;
    const float y = 0.95f * h;
    const float x = float(viewport[2]) / float(viewport[3]) * h - 0.05f * h;
    const Axes axes = AxesOf(*camera);
    const glm::vec3 anchor = camera->GetPosition() - x * axes.r - y * axes.u - n * axes.b;
    glm::mat4 rotation = camera->GetTransform();
    rotation[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    DrawScaleBar(glm::translate(glm::mat4(1.0f), anchor) * rotation);
}

void HUD::DrawScaleBar(const glm::mat4& placement)
{
    GeometryRenderer* renderer = m_host.GetGeometryRenderer();
    if (!m_scaleBar.labelTexture || !renderer)
        return;
    const glm::vec3 origin(placement[3]);
    const glm::vec3 end = origin + m_scaleBar.ratio * kBarLength * glm::vec3(placement[0]);
    renderer->AddVertex(origin, 0.0005f, kScaleBarColour);
    renderer->AddVertex(end, 0.0005f, kScaleBarColour);
    renderer->CommitLines();

    const glm::vec3 label =
        origin + 0.0075f * Direction(end - origin) + 0.003f * Direction(glm::vec3(placement[1]));
    renderer->AddVertex(label, 0.000175f, kScaleBarColour);
    renderer->SetTexture(m_scaleBar.labelTexture, m_scaleBar.labelSize, m_scaleBar.labelSize / 2);
    renderer->CommitBillboards();
}
