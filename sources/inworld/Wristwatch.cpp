#include "inworld/Wristwatch.h"

#include "configsettings/ConfigManager.h"
#include "tqframework/Texture.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqmaterials/Material.h"
#include "tqframework/tqscene/ModelLoader.h"
#include "tqframework/tqscene/RenderQueue.h"
#include "tqframework/tqscene/SceneNode.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <string>
#include <vector>

namespace
{
const glm::vec4 kWatchBodyColour(0.3f, 0.3f, 0.3f, 1.0f);
const glm::vec4 kWatchSecondBodyColour(0.0f, 0.0f, 0.0f, 1.0f);

SceneNode* FindWatchNode(SceneNode* model, const char* name)
{
    SceneNode* node = model ? model->FindChild(name) : nullptr;
    if (!node)
        LogMessage(LogWarning, "Wristwatch: \"%s\" has no node \"%s\"", Wristwatch::kModelFile, name);
    return node;
}

void ColourWatchNode(SceneNode* node, const glm::vec4& colour)
{
    if (!node)
        return;
    for (RenderProxy& proxy : node->GetProxies())
        proxy.SetColor(colour);
}
} // namespace

Wristwatch::Wristwatch(TQ::IMaterialFactory* materials, const TQ::Camera* camera,
                       std::unique_ptr<Platform::ILocalClock> clock)
    : m_materials(materials), m_camera(camera), m_clock(std::move(clock)),
      m_renderQueue(std::make_unique<RenderQueue>())
{
    if (!m_clock)
        m_clock = std::make_unique<Platform::SystemLocalClock>();
}

Wristwatch::~Wristwatch() = default;

void Wristwatch::Init()
{
    TextureManager& textures = TextureManager::GetInstance();
    for (int digit = 0; digit < 10; ++digit)
        m_digits[size_t(digit)] = textures.GetTexture("7_segment_" + std::to_string(digit) + ".pvr", true);

    ModelLoader loader;
    loader.SetMaterialFactory(m_materials);
    m_model.reset(loader.Load(kModelFile, false));
    if (!m_model)
        return;
    m_model->UploadMeshes(true);
    for (size_t i = 0; i < m_digitNodes.size(); ++i)
        m_digitNodes[i] = FindWatchNode(m_model.get(), kDigitNodes[i]);
    ColourWatchNode(FindWatchNode(m_model.get(), kBodyNode), kWatchBodyColour);
    ColourWatchNode(FindWatchNode(m_model.get(), kSecondBodyNode), kWatchSecondBodyColour);
}

glm::vec3 Wristwatch::WristOffset(int deviceType, bool primaryWristHand)
{
    switch (deviceType)
    {
    case 0: return primaryWristHand ? glm::vec3(-0.03f, -0.02f, -0.01f) : glm::vec3(-0.03f, 0.02f, -0.01f);
    case 1: return primaryWristHand ? glm::vec3(-0.02f, -0.02f, 0.0f) : glm::vec3(-0.02f, 0.02f, 0.0f);
    case 2: return primaryWristHand ? glm::vec3(-0.03f, -0.15f, 0.0f) : glm::vec3(-0.03f, 0.15f, -0.03f);
    case 3: return primaryWristHand ? glm::vec3(-0.03f, -0.05f, 0.0f) : glm::vec3(-0.03f, 0.05f, 0.0f);
    default: return glm::vec3(0.0f);
    }
}

void Wristwatch::PlaceOnWrist(const glm::mat4& hand)
{
    if (!m_model)
        return;
    const glm::vec3 offset = WristOffset(m_deviceType, ConfigManager::GetBoolVariable("isPrimaryWristHand"));
    glm::mat4 placement = hand;
    placement[3] = hand * glm::vec4(offset, 1.0f);
    m_model->SetLocalMatrix(placement);
    m_model->SetDirty();
}

glm::mat4 Wristwatch::GetTransform() const
{
    return m_model ? m_model->GetLocalMatrices().front() : glm::mat4(1.0f);
}

SceneNode* Wristwatch::GetDigitNode(int index) const
{
    return index >= 0 && index < int(m_digitNodes.size()) ? m_digitNodes[size_t(index)] : nullptr;
}

const std::shared_ptr<TQ::Texture>& Wristwatch::GetDigitTexture(int digit) const
{
    static const std::shared_ptr<TQ::Texture> s_none;
    return digit >= 0 && digit < 10 ? m_digits[size_t(digit)] : s_none;
}

void Wristwatch::ShowDigit(int node, int digit)
{
    SceneNode* target = GetDigitNode(node);
    const std::shared_ptr<TQ::Texture>& texture = GetDigitTexture(digit);
    if (!target || !texture)
        return;
    for (RenderProxy& proxy : target->GetProxies())
    {
        const TQ::MaterialInstancePtr& material = proxy.GetMaterialInstance();
        if (!material)
            continue;
        std::vector<TQ::TexturePtr>& slots = material->GetTextures();
        if (slots.empty())
            slots.push_back(texture);
        else
            slots.front() = texture;
    }
}

void Wristwatch::Update()
{
    const Platform::LocalTimeOfDay now = m_clock->Now();
    // A clock out of its range leaves the digits as they are.
    if (now.hour < 0 || now.hour > 23 || now.minute < 0 || now.minute > 59)
        return;
    if (now.hour != m_shownHour)
    {
        if (now.hour / 10 != m_shownHour / 10)
            ShowDigit(0, now.hour / 10);
        ShowDigit(1, now.hour % 10);
        m_shownHour = now.hour;
    }
    if (now.minute != m_shownMinute)
    {
        if (now.minute / 10 != m_shownMinute / 10)
            ShowDigit(2, now.minute / 10);
        ShowDigit(3, now.minute % 10);
        m_shownMinute = now.minute;
    }
}

void Wristwatch::NonGUIDraw()
{
    if (!m_model || !m_camera)
        return;
    m_renderQueue->Add(m_model.get());
    m_renderQueue->Flush(*m_camera);
}
