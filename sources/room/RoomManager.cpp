#include "room/RoomManager.h"

#include "configsettings/ConfigManager.h"
#include "projects/ITransformation.h"
#include "room/IRoomHost.h"
#include "room/RoomSharedSettings.h"
#include "statesync/WorldState.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqmaterials/MaterialFactory.h"
#include "tqframework/tqmaterials/Parameter.h"
#include "tqframework/tqscene/ModelLoader.h"
#include "tqframework/tqscene/RenderProxy.h"
#include "tqframework/tqscene/SceneNode.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kTransitionSeconds = 3.0f;
constexpr float kDimBrightness = 0.4f;

// The nodes shown fully lit: the windows' light panels and the TV frame.
const char* const kFullyLitNodes[] = {"Object004", "Object006", "Object007", "Object008",
                                      "Object009", "Object010", "Object011"};
// What stays of the room while it is reduced to its floor and TV.
const char* const kFloorAndTVNodes[] = {"Box001", "Box002", "Box003", "Plane014", "Plane007"};

glm::mat4 RotationZ(float angle)
{
    return glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0.0f, 0.0f, 1.0f));
}

glm::mat4 Placed(const glm::mat4& rotation, const glm::vec3& translation)
{
    glm::mat4 matrix = rotation;
    matrix[3] = glm::vec4(translation, 1.0f);
    return matrix;
}

// Gives every node below node one more instance: a copy of its first matrix and,
// on its first proxy, one white instance colour.
void AddInstanceBelow(SceneNode* node)
{
    for (int i = 0; i < node->GetChildCount(); ++i)
    {
        SceneNode* child = node->GetChild(i);
        std::vector<glm::mat4>& matrices = child->GetLocalMatrices();
        matrices.push_back(matrices.empty() ? glm::mat4(1.0f) : matrices.front());
        if (!child->GetProxies().empty())
            child->GetProxies().front().AddColor(glm::vec4(1.0f));
        AddInstanceBelow(child);
    }
}

void ColourTree(SceneNode* node, const glm::vec4& colour, const std::vector<SceneNode*>& keepWhite)
{
    const bool white = std::find(keepWhite.begin(), keepWhite.end(), node) != keepWhite.end();
    for (RenderProxy& proxy : node->GetProxies())
        proxy.SetColor(white ? glm::vec4(1.0f) : colour);
    for (int i = 0; i < node->GetChildCount(); ++i)
        ColourTree(node->GetChild(i), colour, keepWhite);
}

// The room's surfaces in the colours of its model: the factory hands out its colour
// material in white, and the room's own tint is its brightness alone. Without the
// model's colour the floor is drawn near white when the room is lit, and the device
// panel's white words in the window's corner vanish on it.
class RoomMaterials : public TQ::IMaterialFactory
{
public:
    explicit RoomMaterials(TQ::IMaterialFactory* factory) : m_factory(factory) {}

    TQ::MaterialInstancePtr CreateMaterial(const ModelMaterialDesc& description, const std::string& name) override
    {
        TQ::MaterialInstancePtr instance = m_factory ? m_factory->CreateMaterial(description, name) : nullptr;
        const ModelMaterialParam& diffuse = description.params[ModelMaterialDesc::Diffuse];
        if (!instance || !instance->GetMaterial() || diffuse.kind != ModelMaterialParam::ColorOrValue)
            return instance;
        const TQ::Parameter* colour = instance->GetMaterial()->FindParameter("u_diffuse");
        // A model's colours are sRGB, as the proxies' tints are.
        if (colour && colour->GetType() == TQ::Shader::TQ_FLOAT_VEC4)
            colour->SetVec4(instance->GetValues(), RenderProxy::Linearise(diffuse.color));
        return instance;
    }

private:
    TQ::IMaterialFactory* m_factory;
};

bool IsOneOf(const std::string& name, const char* const (&names)[5])
{
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return name == n; });
}
} // namespace

RoomManager::RoomManager() = default;

RoomManager::~RoomManager()
{
    delete m_room;
    delete m_table;
    delete m_roundTable;
    delete m_chair;
}

bool RoomManager::IsShared() const
{
    return m_host && m_host->IsRoomShared() && m_host->GetRoomWorldState();
}

bool RoomManager::FindRequiredNodes(const std::string& file)
{
    const char* const required[] = {"WalkingDummyMax", "WalkingDummyMin", "TV"};
    for (const char* name : required)
        if (!m_room->FindChild(name))
        {
            LogMessage(LogError, "The room model %s has no node \"%s\"; the room is not shown", file.c_str(), name);
            return false;
        }
    for (const char* name : kFullyLitNodes)
    {
        SceneNode* node = m_room->FindChild(name);
        if (!node || node->GetProxies().empty())
        {
            LogMessage(LogError, "The room model %s has no drawable node \"%s\"; the room is not shown",
                       file.c_str(), name);
            return false;
        }
    }
    if (m_room->FindChild("wall_px002") && !m_room->FindChild("wall_px001"))
    {
        LogMessage(LogError, "The room model %s has the wall \"wall_px002\" without \"wall_px001\"; the room is not shown",
                   file.c_str());
        return false;
    }
    for (const char* name : {"TV", "TV001", "TV002"})
    {
        SceneNode* tv = m_room->FindChild(name);
        if (tv && tv->GetProxies().empty())
        {
            LogMessage(LogError, "The room model's TV node \"%s\" has nothing to draw; the room is not shown", name);
            return false;
        }
    }
    return true;
}

void RoomManager::Init(IRoomHost& host, const std::string& roomModelFile)
{
    m_host = &host;
    ModelLoader loader;
    RoomMaterials roomMaterials(host.GetRoomMaterialFactory());
    loader.SetMaterialFactory(&roomMaterials);

    delete m_room;
    m_room = loader.Load(roomModelFile, false);
    loader.SetMaterialFactory(host.GetRoomMaterialFactory());
    m_roomUsable = FindRequiredNodes(roomModelFile);
    if (m_roomUsable)
        HideWindows(ConfigManager::GetIntVariable("skyboxID") < 0);
    m_room->UploadMeshes(true);

    m_highlightProgram = ShaderCache::GetInstance().GetProgram("HighlightedSurface.fs", "HighlightedSurface.vs", "");

    delete m_table;
    delete m_roundTable;
    delete m_chair;
    m_table = loader.Load("models/ConferenceTable/ConferenceTable.bdae", false);
    m_roundTable = loader.Load("models/RoundTable/RoundTable.bdae", false);
    m_chair = loader.Load("models/OfficeChair/OfficeChair.bdae", true);
    m_table->UploadMeshes(true);
    m_roundTable->UploadMeshes(true);
    m_chair->UploadMeshes(true);

    m_room->SetLocalMatrix(glm::scale(glm::mat4(1.0f), glm::vec3(1.0f)));
    m_room->SetDirty();
    m_table->SetLocalMatrix(glm::scale(glm::mat4(1.0f), glm::vec3(0.8f)));
    m_table->SetDirty();
    m_roundTable->SetLocalMatrix(glm::scale(glm::mat4(1.0f), glm::vec3(1.1f)));
    m_roundTable->SetDirty();
    m_table->SetVisible(false);
    m_roundTable->SetVisible(false);
    m_chair->SetVisible(false);

    m_tvNodes.clear();
    if (m_roomUsable)
    {
        for (const char* name : kFullyLitNodes)
            m_room->FindChild(name)->GetProxies().front().SetFullyLit(true);
        m_walkingAreaMax = glm::vec3(m_room->FindChild("WalkingDummyMax")->GetWorldMatrix() * glm::vec4(0, 0, 0, 1));
        m_walkingAreaMin = glm::vec3(m_room->FindChild("WalkingDummyMin")->GetWorldMatrix() * glm::vec4(0, 0, 0, 1));
        for (const char* name : {"TV", "TV001", "TV002"})
            if (SceneNode* tv = m_room->FindChild(name))
                m_tvNodes.push_back(tv);
    }

    // The chair is drawn once per seat by instancing: every node below it holds one
    // matrix and one colour per instance.
    std::vector<glm::mat4>& chairMatrices = m_chair->GetLocalMatrices();
    for (int i = 1; i < kMaxChairs; ++i)
    {
        chairMatrices.push_back(chairMatrices.empty() ? glm::mat4(1.0f) : chairMatrices.front());
        AddInstanceBelow(m_chair);
    }

    m_tvFontStyle = TextEngine::GetInstance().GetFontStyleIndex("Regular");
    m_tvWidth = kTVWidth;
    m_tvHeight = kTVHeight;
    m_tvReady = m_tvFrameBuffer.Init(m_tvWidth, m_tvHeight, false, true, false, true) == 0;
    if (!m_tvReady)
        LogMessage(LogError, "The room's TV picture cannot be drawn: its frame buffer is not complete");

    m_brightnessState = Bright;
    m_displayState = 0;
    m_brightness = 1.0f;
    m_brightnessTimer = 0.0f;
    m_chairCount = 0;
}

void RoomManager::Update(float dt)
{
    m_brightnessTimer += dt;
    UpdateBrightness();

    if (m_displayState == 0 && m_tvReady)
    {
        if (m_tvFrameBuffer.GetSize() != glm::ivec2(kTVWidth, kTVHeight))
            m_tvFrameBuffer.Resize(kTVWidth, kTVHeight);
        UpdateDisplayContent();
    }
    m_textLines.clear();
    UpdateFurniture();
}

void RoomManager::UpdateBrightness()
{
    const bool shared = IsShared();
    RoomSharedSettings settings;
    if (shared)
        settings = RoomSharedSettings::Read(*m_host->GetRoomWorldState());
    bool automatic;
    if (shared)
    {
        automatic = settings.autoBrightness;
        m_tableMode = settings.tableMode;
        m_chairCount = settings.chairCount;
    }
    else
    {
        automatic = ConfigManager::GetBoolVariable("useAutoRoomBrightness");
    }

    const bool projectOpen = m_host && m_host->IsProjectOpen();
    if (!automatic)
    {
        m_brightnessState = Manual;
        m_manualBrightnessLastFrame = true;
    }
    else if (m_manualBrightnessLastFrame)
    {
        m_brightnessState = projectOpen ? Bright : Dim;
        m_manualBrightnessLastFrame = false;
    }

    // A reversed transition continues from the level it had reached.
    const auto restart = [this] { m_brightnessTimer = std::max(kTransitionSeconds - m_brightnessTimer, 0.0f); };
    const float t = m_brightnessTimer;
    switch (m_brightnessState)
    {
    case Bright:
        if (projectOpen)
        {
            m_brightnessState = Dimming;
            restart();
        }
        break;
    case Dimming:
    {
        float b = 1.0f - (1.0f - kDimBrightness) * t / kTransitionSeconds;
        if (t > kTransitionSeconds)
        {
            m_brightnessState = Dim;
            b = kDimBrightness;
        }
        m_brightness = b;
        SetBrightness(b);
        if (!projectOpen)
        {
            m_brightnessState = Brightening;
            restart();
        }
        break;
    }
    case Dim:
        if (!projectOpen)
        {
            m_brightnessState = Brightening;
            restart();
        }
        break;
    case Brightening:
    {
        float b = kDimBrightness + (1.0f - kDimBrightness) * t / kTransitionSeconds;
        if (t > kTransitionSeconds)
        {
            m_brightnessState = Bright;
            b = 1.0f;
        }
        m_brightness = b;
        SetBrightness(b);
        if (projectOpen)
        {
            m_brightnessState = Dimming;
            restart();
        }
        break;
    }
    case Manual:
    {
        const float target = shared ? settings.brightness : ConfigManager::GetFloatVariable("roomBrightness");
        if (target != m_brightness)
        {
            m_brightness = target;
            SetBrightness(target);
        }
        break;
    }
    default:
        break;
    }
}

void RoomManager::UpdateFurniture()
{
    if (!m_chair || !m_table || !m_roundTable)
        return;
    // The count itself may come from peers; only the prepared instances are laid out.
    const int chairs = std::clamp(m_chairCount, 0, kMaxChairs);
    std::vector<glm::mat4>& chairMatrices = m_chair->GetLocalMatrices();
    const auto place = [&](const glm::mat4& matrix) {
        chairMatrices.push_back(matrix);
        m_chairTransforms.push_back(matrix);
    };
    const float halfPi = glm::half_pi<float>();
    switch (m_tableMode)
    {
    case Conference:
    {
        m_table->SetVisible(true);
        m_roundTable->SetVisible(false);
        chairMatrices.clear();
        m_chairTransforms.clear();
        m_chair->SetDirty();
        m_chair->SetVisible(m_chairCount != 0);
        const int firstSide = (chairs + 1) / 2;
        const int secondSide = chairs / 2;
        for (int i = 0; i < firstSide; ++i)
            place(Placed(RotationZ(-halfPi), glm::vec3(float(i) - 2.0f, -1.0f, 0.0f)));
        for (int i = 0; i < secondSide; ++i)
            place(Placed(RotationZ(-halfPi) * RotationZ(glm::pi<float>()), glm::vec3(float(i) - 2.0f, 1.0f, 0.0f)));
        break;
    }
    case RoundTable:
    {
        m_roundTable->SetVisible(true);
        m_table->SetVisible(false);
        m_chair->SetVisible(m_chairCount != 0);
        chairMatrices.clear();
        m_chairTransforms.clear();
        for (int i = 0; i < chairs; ++i)
        {
            const glm::vec4 p = RotationZ(float(i) * glm::pi<float>() / 6.0f) * glm::vec4(0.0f, -1.3f, 0.0f, 1.0f);
            const float length = glm::length(glm::vec3(p));
            const glm::vec3 towardsCentre = -glm::vec3(p) / length;
            glm::mat4 m(1.0f);
            m[0] = glm::vec4(glm::vec3(-p.y, p.x, 0.0f) / length, 0.0f);
            m[1] = glm::vec4(towardsCentre, 0.0f);
            m[2] = glm::vec4(0.0f, 0.0f, 1.0f, 0.0f);
            m[3] = p;
            place(m * RotationZ(-halfPi));
        }
        break;
    }
    case Interview:
        m_table->SetVisible(false);
        m_roundTable->SetVisible(false);
        m_chair->SetVisible(true);
        chairMatrices.clear();
        m_chairTransforms.clear();
        m_chair->SetDirty();
        place(Placed(RotationZ(-halfPi), glm::vec3(0.0f, -1.0f, 0.0f)));
        place(Placed(RotationZ(halfPi), glm::vec3(0.0f, 1.0f, 0.0f)));
        break;
    default:
        break;
    }
}

int RoomManager::CurrentSkybox() const
{
    if (IsShared())
        return RoomSkybox::Skybox(RoomSharedSettings::Read(*m_host->GetRoomWorldState()).skybox);
    return ConfigManager::GetIntVariable("skyboxID");
}

SceneNode* RoomManager::GetNode()
{
    if (!m_room || !m_roomUsable)
        return nullptr;
    if (m_roomVisible && m_host && m_host->IsKeyFrameCapturing())
        return m_room;
    bool on = m_roomVisible;
    int sky = ConfigManager::GetIntVariable("skyboxID");
    if (IsShared())
    {
        const RoomSharedSettings settings = RoomSharedSettings::Read(*m_host->GetRoomWorldState());
        on = settings.roomOn;
        sky = settings.skybox;
    }
    if (!m_keepTVandFloor && (!on || sky == -2))
        return nullptr;
    return m_room;
}

void RoomManager::SetRoomVisibleState(bool visible)
{
    if (visible == m_roomVisible)
        return;
    m_roomVisible = visible;
    if (IsShared())
        KeepFloorAndTV(RoomSkybox::KeepFlag(RoomSharedSettings::Read(*m_host->GetRoomWorldState()).skybox));
    else
        KeepFloorAndTV(m_keepTVandFloor);
}

void RoomManager::KeepFloorAndTV(bool keep)
{
    const int sky = CurrentSkybox();
    const bool shown = m_roomVisible && sky != -2;
    if (m_room)
        for (int i = 0; i < m_room->GetChildCount(); ++i)
        {
            SceneNode* child = m_room->GetChild(i);
            child->SetVisible(shown || !keep || IsOneOf(child->GetName(), kFloorAndTVNodes));
        }
    if (shown || !keep)
        HideWindows(sky < 0);
    m_keepTVandFloor = keep;
}

void RoomManager::HideWindows(bool hide)
{
    if (!m_room)
        return;
    SceneNode* windows = m_room->FindChild("wall_px002");
    if (!windows)
        return;
    SceneNode* solid = m_room->FindChild("wall_px001");
    if (!solid)
        return;
    // A room reduced to floor and TV keeps both walls hidden.
    if (!windows->IsVisible() && !solid->IsVisible())
        return;
    solid->SetVisible(hide);
    windows->SetVisible(!hide);
}

void RoomManager::SetBrightness(float brightness)
{
    if (m_room)
        ColourTree(m_room, glm::vec4(brightness, brightness, brightness, 1.0f), m_tvNodes);
}

void RoomManager::SetHighlightedChair(bool on, const glm::mat4& transform)
{
    if (on)
        m_highlightedChairs.push_back(transform);
    else
        m_highlightedChairs.clear();
    m_highlightOn = on;
}

void RoomManager::SetSelectedChairTransform(const glm::mat4& transform)
{
    m_selectedChairTransform = transform;
    m_chairSelected = true;
}

void RoomManager::MoveTransformToFrontOfChair(ITransformation* transformation)
{
    if (!m_chairSelected || !transformation)
        return;
    const glm::vec3 position = transformation->GetPosition();
    const glm::mat4 room = transformation->GetParentTransform();
    const glm::mat4 inverse = glm::inverse(room);
    // Row 3 minus row 0 of the inverse over the first three columns (glm indexes
    // column first): minus the room's x axis for a rigid room matrix.
    glm::vec3 d;
    for (int c = 0; c < 3; ++c)
        d[c] = inverse[c][3] - inverse[c][0];
    const float length = glm::length(d);
    if (length > 0.0f && std::isfinite(length))
        transformation->SetPosition(position + d / length);
    transformation->SetParentTransform(room * RotationZ(glm::half_pi<float>()));
}
