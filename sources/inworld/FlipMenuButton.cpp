#include "inworld/FlipMenuButton.h"

#include "interactiveobject/InteractiveObject.h"
#include "interactiveobject/ObjectScene.h"
#include "inworld/FlipMenuHost.h"
#include "tqframework/Texture.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqscene/ModelLoader.h"
#include "tqframework/tqscene/SceneNode.h"
#include "tqframework/tqtextengine/ILabelTextureFactory.h"
#include "tqframework/tqtextengine/TextEngine.h"

namespace
{
constexpr const char* kFlipMenuSceneKey = "Default";
} // namespace

FlipMenuButton::FlipMenuButton(IFlipMenuHost& host, const std::string& modelFile, const glm::vec3& offset)
    : m_host(host), m_modelFile(modelFile), m_offset(offset)
{
    ModelLoader loader;
    loader.SetMaterialFactory(m_host.GetMaterialFactory());
    m_model.reset(loader.Load(modelFile, false));
    if (m_model)
        m_model->UploadMeshes(true);

    auto sphere = std::make_shared<InteractiveFixedSphere>();
    sphere->SetRadius(kRadius);
    // Only a menu turned up towards the user can be pressed.
    sphere->m_enabled = false;
    m_object = sphere;
    if (ObjectScene* scene = m_host.GetObjectScene())
        scene->Add(m_object, kFlipMenuSceneKey);
}

FlipMenuButton::~FlipMenuButton()
{
    // The scene may outlive the menu; its press would reach a button that is gone.
    m_object->m_onGrab = nullptr;
    if (ObjectScene* scene = m_host.GetObjectScene())
        scene->Remove(m_object, kFlipMenuSceneKey);
}

void FlipMenuButton::SetState(bool state)
{
    m_state = state;
    m_color = state ? OnColour() : OffColour();
}

void FlipMenuButton::SetLabel(const std::string& label)
{
    m_label = label;
    m_labelTexture = nullptr;
    m_labelSize = glm::ivec2(0);
    ILabelTextureFactory* labels = m_host.GetLabelTextureFactory();
    if (!labels || label.empty())
        return;
    // Labels are measured at 72 DPI; the engine's own setting is put back afterwards.
    TextEngine& engine = TextEngine::GetInstance();
    const glm::ivec2 dpi = engine.GetDPI();
    const int32_t style = engine.GetFontStyleIndex(kLabelFontStyle);
    engine.SetDPI(72, 72);
    m_labelSize = engine.MeasureString(label, glm::ivec4(255), style);
    m_labelTexture = labels->GetLabelTexture(label, glm::vec4(255.0f), glm::vec4(0.0f), style, m_labelSize, true);
    engine.SetDPI(dpi.x, dpi.y);
}

SceneNode* FlipMenuButton::FindNode(const char* name)
{
    SceneNode* node = m_model ? m_model->FindChild(name) : nullptr;
    if (!node && m_missingNodes.insert(name).second)
        LogMessage(LogWarning, "FlipMenu: \"%s\" has no node \"%s\"", m_modelFile.c_str(), name);
    return node;
}

void FlipMenuButton::ShowNode(const char* shown, const char* hidden)
{
    if (SceneNode* node = FindNode(shown))
        node->SetVisible(true);
    if (SceneNode* node = FindNode(hidden))
        node->SetVisible(false);
}
