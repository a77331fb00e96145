#pragma once

#include "platform/ovr/OvrRuntime.h"

#include <map>
#include <string>
#include <vector>

namespace Ovr
{
// A scripted runtime for tests: the test writes the headset, its tracking, the Touch
// input and the clock; swap-chain images and the mirror are plain GL textures (so
// a GL context must be current when they are made). It records commits, submitted
// layers, mirror options and vibration. The clock advances by a step on every read,
// so a wait on it ends.
class FakeRuntime final : public Runtime
{
public:
    struct Chain
    {
        TextureSwapChainDesc desc{};
        std::vector<uint32_t> textures;
        int current = 0;
        int commits = 0;
        uint32_t lastCommitted = 0;
    };
    struct Mirror
    {
        MirrorTextureDesc desc{};
        uint32_t texture = 0;
    };
    struct Vibration
    {
        ControllerType controller;
        float frequency;
        float amplitude;
    };

    Result initializeResult = kSuccess;
    Result createResult = kSuccess;
    std::string lastError = "scripted failure";
    HeadsetDesc headset = DefaultHeadset();
    SessionStatus status{1, 1, 1, 0};
    TrackingState tracking = DefaultTracking();
    InputState input[2]{};
    Sizei fovTextureSize{32, 24};
    Posef hmdToEye[2]{{{0, 0, 0, 1}, {-0.032f, 0, 0}}, {{0, 0, 0, 1}, {0.032f, 0, 0}}};
    double clock = 0.0;
    double clockStep = 0.001;
    int swapChainLength = 2;
    bool failSwapChains = false;
    bool failMirror = false;

    int sessionsCreated = 0;
    int sessionsDestroyed = 0;
    int shutdowns = 0;
    int clockReads = 0;
    std::map<SwapChain, Chain> chains;
    std::vector<MirrorTextureDesc> mirrorsCreated;
    int mirrorsDestroyed = 0;
    std::map<MirrorTexture, Mirror> mirrors;
    std::vector<LayerEyeFov> submittedLayers;
    std::vector<ViewScaleDesc> submittedViewScales;
    std::vector<double> submitTimes;
    std::vector<Vibration> vibrations;

    ~FakeRuntime() override;

    static HeadsetDesc DefaultHeadset();
    static TrackingState DefaultTracking();
    // The GL texture of the live mirror (0 when there is none).
    uint32_t MirrorTextureName() const;

    Result Initialize() override { return initializeResult; }
    Result Create(Session* session, uint64_t* adapterId) override;
    void Destroy(Session) override { ++sessionsDestroyed; }
    void Shutdown() override { ++shutdowns; }
    void GetLastErrorInfo(ErrorInfo* info) override;
    HeadsetDesc GetHeadsetDesc(Session) override { return headset; }
    Result GetSessionStatus(Session session, SessionStatus* out) override;
    TrackingState GetTrackingState(Session, double, bool) override { return tracking; }
    Result GetInputState(Session session, ControllerType controller, InputState* state) override;
    Sizei GetFovTextureSize(Session, Eye, FovPort, float) override { return fovTextureSize; }
    EyeRenderDesc GetRenderDesc(Session session, Eye eye, FovPort fov) override;
    double GetPredictedDisplayTime(Session, int64_t) override { return clock; }
    double GetTimeInSeconds() override;
    Result CreateTextureSwapChainGL(Session session, const TextureSwapChainDesc* desc, SwapChain* chain) override;
    Result GetTextureSwapChainLength(Session session, SwapChain chain, int* length) override;
    Result GetTextureSwapChainCurrentIndex(Session session, SwapChain chain, int* index) override;
    Result GetTextureSwapChainBufferGL(Session session, SwapChain chain, int index, uint32_t* texture) override;
    Result CommitTextureSwapChain(Session session, SwapChain chain) override;
    void DestroyTextureSwapChain(Session session, SwapChain chain) override;
    Result CreateMirrorTextureWithOptionsGL(Session session, const MirrorTextureDesc* desc,
                                            MirrorTexture* mirror) override;
    Result GetMirrorTextureBufferGL(Session session, MirrorTexture mirror, uint32_t* texture) override;
    void DestroyMirrorTexture(Session session, MirrorTexture mirror) override;
    Result SubmitFrame(Session session, int64_t frameIndex, const ViewScaleDesc* viewScale,
                       const LayerHeader* const* layers, unsigned layerCount) override;
    Result SetControllerVibration(Session session, ControllerType controller, float frequency,
                                  float amplitude) override;

private:
    uintptr_t m_nextHandle = 1;
};
} // namespace Ovr
