#pragma once

#include "toolchain/ToolComponent.h"
#include "tqframework/Texture.h"

#include <array>
#include <functional>
#include <memory>

class AudioRecorder;

// The voice recorder in a hand: the radial menu's up button records or stops, and at
// the controller a five-bar meter shows the microphone's level and a red light pulses
// while the recorder records. Both hands' tools share Core's one recorder. Frame
// thread only.
class VoiceRecorderToolLogic : public ToolComponent
{
public:
    static constexpr int kBars = 5;
    // The meter's height per unit of amplitude, bar by bar.
    static constexpr std::array<float, kBars> kBarFactors{0.000005f, 0.00003f, 0.00005f, 0.00004f, 0.00001f};
    static constexpr float kBarBase = 0.001f;
    static constexpr float kBarMax = 0.1f;

    explicit VoiceRecorderToolLogic(Tool* tool);
    ~VoiceRecorderToolLogic() override;

    bool IsHidden() const override { return true; }
    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;

    // The bars' heights for a capture amplitude; one of 0 or less counts as 1.
    static std::array<float, kBars> BarHeights(int amplitude);
    // The light's red for a phase in radians: (sin + 1) x 127, truncated.
    static int LightRed(float phase);

    // Core's recorder, unless one was given in its place.
    AudioRecorder* Recorder() const;
    // Tests drive a recorder of their own; null goes back to Core's.
    void UseRecorder(AudioRecorder* recorder) { m_recorder = recorder; }
    float GetPhase() const { return m_phase; }
    void Start() const;
    void Stop() const;

private:
    void DrawMeter(const glm::vec3& tip, const glm::vec3& x, const glm::vec3& z) const;
    void DrawLight(const glm::vec3& tip, const glm::vec3& x, const glm::vec3& z, float seconds);
    void UpdateRadialButton(int state);

    float m_phase = 0.0f;
    TQ::TexturePtr m_captureIcon;
    TQ::TexturePtr m_stopIcon;
    std::function<void()> m_startAction;
    std::function<void()> m_stopAction;
    AudioRecorder* m_recorder = nullptr;
};
