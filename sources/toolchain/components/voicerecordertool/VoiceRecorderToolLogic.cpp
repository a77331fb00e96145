#include "toolchain/components/voicerecordertool/VoiceRecorderToolLogic.h"

#include "audio/AudioRecorder.h"
#include "audio/AudioScene.h"
#include "core/Core.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cmath>

namespace
{
// The radial callback runs when the button is released.
constexpr int kVoiceRecorderOnRelease = 2;
constexpr float kVoiceRecorderBarSpacing = 0.025f;
constexpr float kVoiceRecorderVertexSize = 0.01f;
const glm::ivec4 kVoiceRecorderBarBase(255, 128, 0, 255);
const glm::ivec4 kVoiceRecorderBarTop(100, 0, 200, 255);
} // namespace

VoiceRecorderToolLogic::VoiceRecorderToolLogic(Tool* tool) : ToolComponent(tool) {}

VoiceRecorderToolLogic::~VoiceRecorderToolLogic() = default;

AudioRecorder* VoiceRecorderToolLogic::Recorder() const
{
    if (m_recorder)
        return m_recorder;
    const Core* core = GetTool()->GetCore();
    return core ? core->GetAudioRecorder() : nullptr;
}

void VoiceRecorderToolLogic::Start() const
{
    if (AudioRecorder* recorder = Recorder(); recorder && recorder->GetState() == AudioRecorder::kIdle)
        recorder->StartRecording();
}

void VoiceRecorderToolLogic::Stop() const
{
    AudioRecorder* recorder = Recorder();
    if (!recorder || recorder->GetState() != AudioRecorder::kRecording)
        return;
    recorder->StopRecording();
    // Both hands' menus list the recordings again.
    recorder->SetAreMenusDirty(true, true);
}

void VoiceRecorderToolLogic::Init(const pugi::xml_node& /*element*/)
{
    TextureManager& textures = TextureManager::GetInstance();
    m_captureIcon = textures.GetTexture("captureIcon.pvr", false);
    m_stopIcon = textures.GetTexture("stopIcon.pvr", false);
    m_startAction = [this] { Start(); };
    m_stopAction = [this] { Stop(); };
}

std::array<float, VoiceRecorderToolLogic::kBars> VoiceRecorderToolLogic::BarHeights(int amplitude)
{
    const float a = float(std::max(amplitude, 1));
    std::array<float, kBars> heights{};
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = std::min(a * kBarFactors[i] + kBarBase, kBarMax);
    return heights;
}

int VoiceRecorderToolLogic::LightRed(float phase)
{
    return int((std::sin(phase) + 1.0f) * 127.0f);
}

void VoiceRecorderToolLogic::Update(float seconds)
{
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    AudioRecorder* recorder = Recorder();
    if (controller)
    {
        const glm::vec3 tip = GetControllerTip(controller);
        const glm::mat4 pose = GetControllerWorldPose(controller);
        const glm::vec3 x(pose[0]);
        const glm::vec3 z(pose[2]);
        DrawMeter(tip, x, z);
        if (recorder && recorder->GetState() == AudioRecorder::kRecording)
            DrawLight(tip, x, z, seconds);
    }
    UpdateRadialButton(recorder ? recorder->GetState() : AudioRecorder::kIdle);
}

void VoiceRecorderToolLogic::DrawMeter(const glm::vec3& tip, const glm::vec3& x, const glm::vec3& z) const
{
    const Core* core = GetTool()->GetCore();
    GeometryRenderer* renderer = core ? core->GetGeometryRenderer() : nullptr;
    if (!renderer)
        return;
    const AudioScene* scene = core->GetAudioScene();
    const std::array<float, kBars> heights = BarHeights(scene ? scene->GetCaptureAmplitude() : 0);
    for (int i = 0; i < kBars; ++i)
    {
        const glm::vec3 base = tip + float(i - 2) * kVoiceRecorderBarSpacing * x;
        renderer->AddVertex(base, kVoiceRecorderVertexSize, kVoiceRecorderBarBase);
        renderer->AddVertex(base - heights[size_t(i)] * z, kVoiceRecorderVertexSize, kVoiceRecorderBarTop);
        renderer->CommitLines();
    }
}

void VoiceRecorderToolLogic::DrawLight(const glm::vec3& tip, const glm::vec3& x, const glm::vec3& z, float seconds)
{
    m_phase += 2.0f * seconds;
    const Core* core = GetTool()->GetCore();
    GeometryRenderer* renderer = core ? core->GetGeometryRenderer() : nullptr;
    if (!renderer)
        return;
    renderer->AddVertex(tip - 0.1f * x - 0.005f * z, kVoiceRecorderVertexSize, glm::ivec4(LightRed(m_phase), 0, 0, 255));
    renderer->CommitPoints();
}

void VoiceRecorderToolLogic::UpdateRadialButton(int state)
{
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    if (!radial)
        return;
    if (state == AudioRecorder::kIdle)
    {
        radial->SetButtonIcon(RadialDirection::kUp, m_captureIcon);
        radial->SetButtonCallback(RadialDirection::kUp, kVoiceRecorderOnRelease, m_startAction);
        radial->SetButtonText(RadialDirection::kUp, "Record");
    }
    else if (state == AudioRecorder::kRecording)
    {
        radial->SetButtonIcon(RadialDirection::kUp, m_stopIcon);
        radial->SetButtonCallback(RadialDirection::kUp, kVoiceRecorderOnRelease, m_stopAction);
        radial->SetButtonText(RadialDirection::kUp, "Stop");
    }
    else
    {
        LogMessage(LogError, "Unhandled state in VoiceRecorderToolLogic::Update()");
        ZVLOG_LOCATION();
    }
}
