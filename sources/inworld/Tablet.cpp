#include "inworld/Tablet.h"

#include "configsettings/ConfigManager.h"
#include "inworld/GUIFramebuffer.h"
#include "inworld/TabletHost.h"
#include "interactiveobject/InteractiveObject.h"
#include "interactiveobject/ObjectScene.h"
#include "tqframework/Texture.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUIEvents.h"
#include "tqframework/tqgui/GUIHistogram.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIRadioButton.h"
#include "tqframework/tqmaterials/Material.h"
#include "tqframework/tqscene/ModelLoader.h"
#include "tqframework/tqscene/QuadProxy.h"
#include "tqframework/tqscene/RenderQueue.h"
#include "tqframework/tqscene/SceneNode.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtexture/TextureManager.h"
#include "tqframework/tqvr/IController.h"

#include <epoxy/gl.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr const char* kModelFile = "models/Tablet/Tablet.bdae";
constexpr const char* kScreenNode = "Screen";
constexpr const char* kDocument = "TabletMenu.xml";
constexpr const char* kTabs[] = {"Histogram", "Colocalization", "Whiteboard"};
constexpr const char* kChannelChoices[] = {"#1", "#2", "#3", "#4"};
constexpr int kMaxChannels = 4;
// The grab box and the screen's margins inside it, in metres before the box's scale.
constexpr float kBoxWidth = 0.46f;
constexpr float kBoxDepth = 0.03f;
constexpr float kBoxHeight = 0.32f;
constexpr float kMarginX = 0.0225f;
constexpr float kMarginY = 0.01f;
// The slate model is 0.30 x 0.20 around its origin; it is stretched over the box.
constexpr float kModelWidth = 0.30f;
constexpr float kModelHeight = 0.20f;
// The whiteboard spans this share of the screen's width either side of its centre.
constexpr float kWhiteboardHalfWidth = 0.4725f;
constexpr float kCursorSize = 0.1f;

constexpr uint32_t kLabelColour = 0xe89c38ffu;

bool IsController(int index)
{
    return index == 0 || index == 1;
}

// A float written as "%f", cut to its first characters.
std::string FirstCharacters(float value, size_t count)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%f", double(value));
    return std::string(text).substr(0, count);
}

int ColourByte(float component)
{
    if (!std::isfinite(component))
        return 0;
    return int(std::clamp(component, 0.0f, 1.0f) * 255.0f);
}

// A float turned into a pixel coordinate without overflowing the integer.
int PixelOf(float value)
{
    if (!std::isfinite(value))
        return 0;
    return int(std::clamp(value, -1.0e6f, 1.0e6f));
}

void SetLabel(GUIElement* root, const std::string& name, const std::string& text, bool fromNative)
{
    if (auto* label = root ? dynamic_cast<GUILabel*>(root->FindChild(name)) : nullptr)
        label->SetText(text, fromNative);
}

void SetColour(GUIElement* root, const std::string& name, const char* variable)
{
    if (GUIElement* element = root ? root->FindChild(name) : nullptr)
        element->GetProxy().SetColor(GUILoader::GetInstance().GetColorVariable(variable));
}

GUIRadioButton* RadioButton(GUIElement* root, const char* name)
{
    return root ? dynamic_cast<GUIRadioButton*>(root->FindChild(name)) : nullptr;
}

// The unit quad from (0, 0) to (1, 1) that a sprite transform places.
class CursorQuad : public QuadProxy
{
public:
    std::unique_ptr<float[]> MakeVertices(const glm::vec2& origin, const glm::vec2& size, int32_t& count) const override
    {
        count = 4;
        const float u1 = origin.x + size.x;
        const float v1 = origin.y + size.y;
        return std::unique_ptr<float[]>(new float[16]{
            0.0f, 0.0f, origin.x, origin.y, //
            0.0f, 1.0f, origin.x, v1,       //
            1.0f, 1.0f, u1,       v1,       //
            1.0f, 0.0f, u1,       origin.y, //
        });
    }
};

void SetInt(TQ::Shader& shader, const char* name, int value)
{
    if (const int location = shader.GetUniform(name).location; location != -1)
        glUniform1i(location, value);
}
} // namespace

Tablet::Tablet(ITabletHost& host)
    : m_host(host), m_fbo(std::make_unique<FBO>()), m_renderQueue(std::make_unique<RenderQueue>())
{
}

Tablet::~Tablet()
{
    if (m_gui)
        m_gui->UnregisterEvents();
    delete m_gui;
    // The receiver leaves the event manager with the base class.
    delete m_model;
}

void Tablet::Init(const glm::ivec2& size, const glm::ivec2& dpi)
{
    ModelLoader loader;
    loader.SetMaterialFactory(m_host.GetMaterialFactory());
    m_model = loader.Load(kModelFile, false);
    if (m_model)
    {
        m_model->UploadMeshes(true);
        m_screen = m_model->FindChild(kScreenNode);
        // Drawn on its own, with the screen's picture.
        if (m_screen)
            m_screen->SetVisible(false);
    }
    else
        LogMessage(LogError, "Tablet: \"%s\" could not be loaded; the slate is not drawn", kModelFile);
    m_dpi = dpi;

    m_fbo->Init(size.x, size.y, false, true, false, true);

    if (TQ::EventManager* events = m_host.GetEventManager())
        events->AddReceiver<TQ::BasicEvents::GUIAction>(this, ~uint64_t(0));

    m_gui = GUILoader::GetInstance().LoadDOC(kDocument);
    if (!m_gui)
        LogMessage(LogError, "Tablet: \"%s\" could not be loaded; the screen stays empty", kDocument);
    const std::vector<std::string> choices(std::begin(kChannelChoices), std::end(kChannelChoices));
    for (const char* name : {"coloc_1_radio_button", "coloc_2_radio_button"})
        if (GUIRadioButton* radio = RadioButton(m_gui, name))
            radio->SetItems(1, kMaxChannels, 0, choices, glm::vec4(-1.0f));
    if (m_gui && m_host.GetEventManager())
        m_gui->RegisterEvents(m_host.GetEventManager(), kChannel);

    ResetTabs();
    SelectTab("Histogram");

    auto box = std::make_shared<InteractiveBox>();
    box->SetSize(glm::vec3(kBoxWidth, kBoxDepth, kBoxHeight));
    // Only a tablet that is switched on can be taken in hand.
    box->m_enabled = m_enabled;
    m_interactiveObject = box;
    if (ObjectScene* scene = m_host.GetObjectScene())
        scene->Add(m_interactiveObject, "Default");

    m_cursorQuad = std::make_unique<CursorQuad>();
    m_cursorQuad->Build(glm::vec2(0.0f), glm::vec2(1.0f));
    m_cursorTexture = TextureManager::GetInstance().GetTexture("LaserPointer.pvr", false);
    m_spriteShader = ShaderCache::GetInstance().GetProgram("SpriteTextured.fs", "SpriteTextured.vs", "");
    m_screenShader = ShaderCache::GetInstance().GetProgram("TabletScreenShader.fs", "TabletScreenShader.vs", "");
    m_whiteboardShader = ShaderCache::GetInstance().GetComputeProgram("Whiteboard.cs");
    if (!m_whiteboardShader)
        LogMessage(LogError, "Tablet: the whiteboard program could not be built; strokes are not drawn");

    CreateWhiteboardTexture();
    const glm::ivec2 board = WhiteboardSize();
    m_whiteboardImage = Raster::ConstructEmpty(Raster::RGBA8, glm::ivec3(board, 1));
}

void Tablet::CreateWhiteboardTexture()
{
    m_whiteboardTexture = TQ::Texture::Create();
    glBindTexture(GL_TEXTURE_2D, m_whiteboardTexture->GetName());
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kWhiteboardWidth, kWhiteboardHeight);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_whiteboardTexture->SetSize(kWhiteboardWidth, kWhiteboardHeight);
    // Storage starts undefined.
    ClearWhiteboard();

    GUIElement* surface = m_gui ? m_gui->FindChild("Whiteboard") : nullptr;
    const TQ::MaterialInstancePtr instance = surface ? surface->GetProxy().GetMaterialInstance() : nullptr;
    if (!instance)
        return;
    std::vector<TQ::TexturePtr>& textures = instance->GetTextures();
    if (textures.empty())
        textures.push_back(m_whiteboardTexture);
    else
        textures[0] = m_whiteboardTexture;
}

glm::ivec2 Tablet::WhiteboardSize() const
{
    if (!m_whiteboardTexture)
        return glm::ivec2(0);
    return glm::ivec2(int(m_whiteboardTexture->GetWidth()), int(m_whiteboardTexture->GetHeight()));
}

void Tablet::SetTransform(const glm::mat4& transform)
{
    if (m_interactiveObject)
        m_interactiveObject->SetTransform(transform);
}

// Pointing.

MenuViewIntersection Tablet::GetIntersection(const TQ::VR::IControllerPtr& controller) const
{
    if (!controller)
        return MenuViewIntersection();
    glm::vec3 origin = controller->GetTipPosition();
    glm::mat4 orientation = controller->GetTransform();
    if (const TQ::VRWorldTransform* world = m_host.GetVRWorldTransform())
    {
        origin = world->TransformPoint(origin);
        orientation = world->TransformMatrix(orientation);
    }
    return GetIntersection(origin, -glm::vec3(orientation[2]), controller->GetIsRightHand());
}

MenuViewIntersection Tablet::GetIntersection(const glm::vec3& origin, const glm::vec3& direction,
                                             bool rightHand) const
{
    const MenuViewIntersection miss;
    if (!m_interactiveObject)
        return miss;
    const glm::mat4& rotation = m_interactiveObject->GetRotation();
    const glm::vec3 a = glm::normalize(glm::vec3(rotation[0]));
    const glm::vec3 b = glm::normalize(glm::vec3(rotation[1]));
    const glm::vec3 n = glm::normalize(glm::vec3(rotation[2]));
    const glm::vec3 p = m_interactiveObject->GetPosition();
    const float s = m_interactiveObject->GetScale();
    const float width = s * (kBoxWidth - 2.0f * kMarginX);
    const float height = s * (kBoxHeight - 2.0f * kMarginY);
    const glm::vec3 corner = p + s * kMarginX * a + s * kMarginY * b;

    const float d = glm::dot(direction, n);
    // From behind, along the screen, or a ray that is no number.
    if (!(d > 0.00001f))
        return miss;
    const float t = glm::dot(corner - origin, n) / d;
    if (!(t >= 0.0f))
        return miss;
    const glm::vec3 x = origin + t * direction;
    const float u = glm::dot(x - corner, a);
    const float v = glm::dot(x - corner, b);
    if (!(u > -0.5f * kMarginX && u < width + 0.5f * kMarginX && v > 0.0f && v < height))
        return miss;
    MenuViewIntersection hit;
    hit.distance = t;
    hit.position = glm::vec2(2.0f * u / width - 1.0f, 2.0f * v / height - 1.0f);
    hit.view = kView;
    hit.controller = rightHand ? 0 : 1;
    return hit;
}

void Tablet::CursorDown(const MenuViewIntersection& hit)
{
    if (!IsController(hit.controller))
        return;
    GUIPointerButtonEvent press;
    press.pressed = true;
    press.pointerIndex = hit.controller;
    if (TQ::EventManager* events = m_host.GetEventManager())
        events->SendEvent(press, kChannel);
    m_drawingHand = hit.controller;
}

void Tablet::CursorUp(const MenuViewIntersection& hit)
{
    if (!IsController(hit.controller))
        return;
    GUIPointerButtonEvent release;
    release.pressed = false;
    release.pointerIndex = hit.controller;
    if (TQ::EventManager* events = m_host.GetEventManager())
        events->SendEvent(release, kChannel);
    m_lastStrokePoint = glm::ivec2(kNoStrokePoint);
    m_drawingHand = -1;
}

glm::ivec2 Tablet::WhiteboardPixel(const glm::vec2& position) const
{
    const glm::ivec2 board = WhiteboardSize();
    const float fh = float(m_fbo->GetSize().y);
    // The tab bar's rows are no part of the board.
    const float scale = fh > float(kTabBarHeight) ? fh / (fh - float(kTabBarHeight)) : 1.0f;
    return glm::ivec2(PixelOf(float(board.x) * (position.x * kWhiteboardHalfWidth + 0.5f)),
                      PixelOf(float(board.y) * (1.0f - scale * (position.y + 1.0f) * 0.5f)));
}

void Tablet::CursorMove(const MenuViewIntersection& hit)
{
    if (!(hit.distance > 0.0f) || !IsController(hit.controller))
        return;
    const glm::ivec2 size = m_fbo->GetSize();
    const float aspect = size.y > 0 ? float(size.x) / float(size.y) : 1.0f;
    const glm::vec2 p(aspect * hit.position.x, hit.position.y);
    GUIPointerMoveEvent move;
    move.x = p.x;
    move.y = p.y;
    move.pointerIndex = hit.controller;
    if (TQ::EventManager* events = m_host.GetEventManager())
        events->SendEvent(move, kChannel);
    m_cursorPositions[hit.controller] = p;

    if (m_currentTab != "Whiteboard" || hit.controller != m_drawingHand)
        return;
    const glm::ivec2 end = WhiteboardPixel(hit.position);
    const glm::ivec2 start = m_lastStrokePoint.x == kNoStrokePoint ? end : m_lastStrokePoint;
    const glm::ivec4 colour = StrokeColour();
    StateSync::WhiteboardStroke stroke;
    stroke.from[0] = start.x;
    stroke.from[1] = start.y;
    stroke.to[0] = end.x;
    stroke.to[1] = end.y;
    for (int i = 0; i < 4; ++i)
        stroke.color[i] = colour[i];
    stroke.radius = 1.0f;
    // Joined to a session, the stroke shows when it comes back through the shared state.
    if (m_host.GetClientState() == 2)
        m_host.SendWhiteboardStroke(stroke);
    else
        DrawStroke(stroke);
    m_lastStrokePoint = end;
}

glm::ivec4 Tablet::StrokeColour() const
{
    const int state = m_host.GetClientState();
    if (m_host.IsClientActive() || state == 4)
    {
        const uint32_t argb = uint32_t(ConfigManager::GetIntVariable("avatarColorARGB"));
        return glm::ivec4(int((argb >> 16) & 0xffu), int((argb >> 8) & 0xffu), int(argb & 0xffu), 255);
    }
    const glm::vec4 accent = GUILoader::GetInstance().GetColorVariable("AccentSolid");
    return glm::ivec4(ColourByte(accent.r), ColourByte(accent.g), ColourByte(accent.b), ColourByte(accent.a));
}

// Whiteboard.

StateSync::WhiteboardStroke Tablet::BoundedStroke(const StateSync::WhiteboardStroke& stroke,
                                                  const glm::ivec2& imageSize)
{
    StateSync::WhiteboardStroke bounded = stroke;
    const int maxX = std::max(imageSize.x - 1, 0);
    const int maxY = std::max(imageSize.y - 1, 0);
    bounded.from[0] = std::clamp(stroke.from[0], 0, maxX);
    bounded.from[1] = std::clamp(stroke.from[1], 0, maxY);
    bounded.to[0] = std::clamp(stroke.to[0], 0, maxX);
    bounded.to[1] = std::clamp(stroke.to[1], 0, maxY);
    for (int i = 0; i < 4; ++i)
        bounded.color[i] = stroke.color[i] & 0xff;
    // NaN and negative radii draw nothing wider than the segment itself.
    bounded.radius = stroke.radius >= 0.0f ? std::min(stroke.radius, kMaxStrokeRadius) : 0.0f;
    return bounded;
}

void Tablet::DrawStroke(const StateSync::WhiteboardStroke& stroke)
{
    DispatchWhiteboard(false, &stroke);
}

void Tablet::ClearWhiteboard()
{
    DispatchWhiteboard(true, nullptr);
}

void Tablet::DispatchWhiteboard(bool clear, const StateSync::WhiteboardStroke* stroke)
{
    if (!m_whiteboardShader || !m_whiteboardTexture)
        return;
    const glm::ivec2 board = WhiteboardSize();
    glBindImageTexture(0, m_whiteboardTexture->GetName(), 0, GL_TRUE, 0, GL_READ_WRITE, GL_RGBA8UI);
    m_whiteboardShader->Use();
    TQ::Shader& shader = *m_whiteboardShader;
    if (stroke)
    {
        if (const int location = shader.GetUniform("u_lineSegmentPoint1").location; location != -1)
            glUniform2i(location, stroke->from[0], stroke->from[1]);
        if (const int location = shader.GetUniform("u_lineSegmentPoint2").location; location != -1)
            glUniform2i(location, stroke->to[0], stroke->to[1]);
        if (const int location = shader.GetUniform("u_radius").location; location != -1)
            glUniform1f(location, stroke->radius);
        if (const int location = shader.GetUniform("u_color").location; location != -1)
            glUniform4i(location, stroke->color[0], stroke->color[1], stroke->color[2], stroke->color[3]);
    }
    SetInt(shader, "u_clear", clear ? 1 : 0);
    glDispatchCompute(GLuint(board.x / 4), GLuint(board.y / 4), 1);
    glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT | GL_TEXTURE_FETCH_BARRIER_BIT | GL_TEXTURE_UPDATE_BARRIER_BIT);
    glBindImageTexture(0, 0, 0, GL_FALSE, 0, GL_READ_ONLY, GL_RGBA8UI);
}

void Tablet::FollowSharedWhiteboard()
{
    if (m_host.GetClientState() != 2)
        return;
    const glm::ivec2 board = WhiteboardSize();
    for (const StateSync::WhiteboardStroke& stroke : m_host.GetSharedWhiteboardStrokes())
        DrawStroke(BoundedStroke(stroke, board));
    if (m_host.GetSharedShouldClearWhiteboard())
    {
        ClearWhiteboard();
        m_host.SendShouldClearWhiteboard(false);
    }
}

void Tablet::MirrorWhiteboardOnTV()
{
    const glm::ivec2 board = WhiteboardSize();
    if (board.x <= 0 || board.y <= 0 || m_whiteboardImage.GetSize() != glm::ivec3(board, 1))
        return;
    const size_t row = size_t(board.x) * 4;
    std::vector<uint8_t> pixels(row * size_t(board.y));
    glBindTexture(GL_TEXTURE_2D, m_whiteboardTexture->GetName());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    for (int y = 0; y < board.y; ++y)
        std::memcpy(m_whiteboardImage.GetScanLinePtr(y, 0, true), pixels.data() + row * size_t(y), row);
    m_host.ShowOnTV(m_whiteboardImage.MirrorY());
}

// Tabs and actions.

void Tablet::ResetTabs()
{
    for (const char* tab : kTabs)
    {
        if (GUIElement* content = m_gui ? m_gui->FindChild(std::string(tab) + "Content") : nullptr)
        {
            content->SetVisible(false);
            content->SetActive(true);
        }
        SetLabel(m_gui, std::string(tab) + "TabLabel", tab, true);
    }
}

void Tablet::SelectTab(const std::string& name)
{
    m_currentTab = name;
    SetColour(m_gui, name + "Tab", "Background");
    SetLabel(m_gui, name + "TabLabel", "<b>" + name + "</b>", true);
    if (GUIElement* content = m_gui ? m_gui->FindChild(name + "Content") : nullptr)
    {
        content->SetVisible(true);
        content->SetActive(true);
    }
    if (name == "Colocalization")
    {
        m_tabMode = 1;
        GUIRadioButton* first = RadioButton(m_gui, "coloc_1_radio_button");
        GUIRadioButton* second = RadioButton(m_gui, "coloc_2_radio_button");
        const int channels = m_host.HasProject() ? std::min(m_host.GetChannelCount(), kMaxChannels) : 0;
        if (channels > 1)
        {
            const glm::ivec2 chosen = m_host.GetColocChannels();
            for (GUIRadioButton* radio : {first, second})
                if (radio)
                    radio->HideLastItems(kMaxChannels - channels);
            if (first)
                first->SetSelectedIndex(chosen.x);
            if (second)
                second->SetSelectedIndex(chosen.y);
            m_host.CalculateColoc();
        }
        else
        {
            for (GUIRadioButton* radio : {first, second})
                if (radio)
                    radio->HideLastItems(kMaxChannels);
        }
    }
    else
        m_tabMode = name == "Histogram" ? 0 : 2;
}

void Tablet::ShowTVUnlessSupplemental()
{
    if (!m_host.IsSupplementalImageShown())
        m_host.SetTVDisplayState(0);
}

void Tablet::OnGUIAction(const TQ::BasicEvents::GUIAction& action)
{
    if (!m_host.HasProject())
        return;
    const std::string& name = action.action;
    if (name == "histogramTab")
    {
        ResetTabs();
        SelectTab("Histogram");
        ShowTVUnlessSupplemental();
    }
    else if (name == "colocalizationTab")
    {
        if (m_host.GetChannelCount() <= 1)
            return;
        ResetTabs();
        SelectTab("Colocalization");
        ShowTVUnlessSupplemental();
    }
    else if (name == "whiteboardTab")
    {
        ResetTabs();
        SelectTab("Whiteboard");
    }
    else if (name == "select_coloc_1" || name == "select_coloc_2")
    {
        const std::string& argument = action.argument;
        int channel = -1;
        const auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), channel);
        // Only a whole number naming one of the project's channels.
        if (error != std::errc() || end != argument.data() + argument.size() || channel < 0 ||
            channel >= std::min(m_host.GetChannelCount(), kMaxChannels))
            return;
        m_host.SelectColocChannel(name == "select_coloc_1" ? 0 : 1, channel);
    }
    else if (name == "clearWhiteboard")
    {
        if (m_host.GetClientState() == 2)
            m_host.SendShouldClearWhiteboard(true);
        else
            ClearWhiteboard();
    }
}

// Figures.

std::string Tablet::PorosityText(float porosity)
{
    std::string text = "<b><c#3C3C3C46>POROSITY </c></b> ";
    if (!std::isnan(porosity))
        text += FirstCharacters(porosity * 100.0f, 5) + "%";
    return text;
}

std::string Tablet::AverageIntensityText(float average, const glm::vec4& colour)
{
    if (!(average >= 0.0f))
        return {};
    char hex[16];
    std::snprintf(hex, sizeof(hex), "%02x%02x%02x%02x", ColourByte(colour.r), ColourByte(colour.g),
                  ColourByte(colour.b), ColourByte(colour.a));
    return std::string("<c#") + hex + ">" + "\xE2\x96\xA0" + "</c>" + FirstCharacters(average, 6);
}

std::string Tablet::ColocalizationText(float fraction, const char* ordinal)
{
    char text[160];
    std::snprintf(text, sizeof(text), "<b><c#%08x>%1.2f%%</c></b> of the %s channel's volume", kLabelColour,
                  double(fraction * 100.0f), ordinal);
    return text;
}

void Tablet::UpdateHistogram(const std::vector<glm::vec4>& bins, const glm::mat4& channelColours)
{
    if (auto* histogram = m_gui ? dynamic_cast<GUIHistogram*>(m_gui->FindChild("HistogramContent")) : nullptr)
    {
        histogram->SetColorMatrix(channelColours);
        histogram->SetHistogram(bins);
    }
}

void Tablet::UpdateColocalization(const glm::vec2& fractions)
{
    SetLabel(m_gui, "coloc_result_1", ColocalizationText(fractions.x, "1st"), true);
    SetLabel(m_gui, "coloc_result_2", ColocalizationText(fractions.y, "2nd"), true);
}

void Tablet::UpdatePorosity(const float& porosity)
{
    SetLabel(m_gui, "PorosityText", PorosityText(porosity), true);
}

void Tablet::UpdateAverageIntensity(const glm::vec4& averages, const glm::mat4& channelColours)
{
    for (int i = 0; i < kMaxChannels; ++i)
        SetLabel(m_gui, "AverageIntenText_" + std::to_string(i), AverageIntensityText(averages[i], channelColours[i]),
                 false);
}

// Frame.

void Tablet::Update(float)
{
    for (int i = 0; i < 3; ++i)
        SetColour(m_gui, std::string(kTabs[i]) + "Tab", i == m_tabMode ? "Background" : "Transparent");
    const glm::ivec2 size = m_fbo->GetSize();
    if (m_gui && size.x > 0 && size.y > 0)
    {
        GUILayoutContext surface;
        surface.halfHeight = 1.0f;
        surface.aspect = float(size.x) / float(size.y);
        surface.widthPixels = size.x;
        surface.heightPixels = size.y;
        surface.pointsPerPixelX = m_dpi.x > 0 ? 72.0f / float(m_dpi.x) : 1.0f;
        surface.pointsPerPixelY = m_dpi.y > 0 ? 72.0f / float(m_dpi.y) : 1.0f;
        m_gui->UpdateLayout(surface, 0.0f, true);
    }
    if (m_interactiveObject)
        m_interactiveObject->m_enabled = m_enabled;
    if (m_currentTab == "Whiteboard")
    {
        FollowSharedWhiteboard();
        MirrorWhiteboardOnTV();
    }
}

void Tablet::DrawCursors()
{
    if (!m_spriteShader || !m_cursorQuad)
        return;
    const glm::ivec2 size = m_fbo->GetSize();
    const float ratio = size.x > 0 ? float(size.y) / float(size.x) : 1.0f;
    TQ::Shader& shader = *m_spriteShader;
    for (glm::vec2& cursor : m_cursorPositions)
    {
        if (cursor == glm::vec2(-1.0f))
            continue;
        shader.Use();
        if (m_cursorTexture)
            m_cursorTexture->Bind(0);
        if (shader.u_texture.location != -1)
            glUniform1i(shader.u_texture.location, 0);
        const glm::mat4 identity(1.0f);
        for (const TQ::Shader::UniformInfo& matrix : {shader.u_W, shader.u_WVP})
            if (matrix.location != -1)
                glUniformMatrix4fv(matrix.location, 1, GL_FALSE, glm::value_ptr(identity));
        SetInt(shader, "u_flipVertical", 0);
        SetInt(shader, "u_alphaOnly", 0);
        if (shader.u_color.location != -1)
            glUniform4f(shader.u_color.location, 0.5f, 0.5f, 0.5f, 0.5f);
        const glm::mat3 sprite(glm::vec3(kCursorSize * ratio, 0.0f, 0.0f), glm::vec3(0.0f, kCursorSize, 0.0f),
                               glm::vec3(0.945f * ratio * cursor.x, cursor.y, 1.0f));
        if (shader.u_local2dTransform.location != -1)
            glUniformMatrix3fv(shader.u_local2dTransform.location, 1, GL_FALSE, glm::value_ptr(sprite));
        m_cursorQuad->Draw(&shader);
        // A cursor shows only in frames with a move.
        cursor = glm::vec2(-1.0f);
    }
}

void Tablet::PreDrawGUI()
{
    if (!m_enabled || !m_gui)
        return;
    DrawGUIIntoFramebuffer(*m_gui, *m_fbo, m_dpi, [this] { DrawCursors(); });
    if (!m_model || !m_interactiveObject)
        return;
    // The slate model is stretched over the grab box, its screen turned towards the
    // side the rays come from (against the box's third axis).
    const glm::mat4 placement = m_interactiveObject->GetTransform();
    const glm::mat4 fit = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.5f * kBoxWidth, 0.5f * kBoxHeight, 0.0f)),
                                     glm::vec3(kBoxWidth / kModelWidth, kBoxHeight / kModelHeight, -1.0f));
    m_model->SetLocalMatrix(placement * fit);
    m_model->SetDirty();
}

void Tablet::NonGUIDraw()
{
    const TQ::Camera* camera = m_host.GetCamera();
    if (!m_enabled || !m_model || !camera)
        return;
    // Placements that mirror the slate turn its faces around: both sides are drawn.
    const GLboolean culling = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);
    DrawModel(*camera);
    if (culling)
        glEnable(GL_CULL_FACE);
}

void Tablet::DrawModel(const TQ::Camera& camera)
{
    RenderQueue& queue = *m_renderQueue;
    queue.Add(m_model);
    queue.Flush(camera);
    if (!m_screen || !m_screenShader)
        return;
    m_screenShader->Use();
    SetInt(*m_screenShader, "u_texture", 0);
    m_fbo->BindColorTexture(0);
    m_screen->SetVisible(true);
    queue.Add(m_screen);
    queue.FlushWith(camera, m_screenShader, true);
    m_screen->SetVisible(false);
}
