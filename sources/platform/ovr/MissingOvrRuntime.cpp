#include "platform/ovr/OvrRuntime.h"

#include "platform/sharedlibrary/MissingVendorLibrary.h"

#include <cstdio>

namespace Ovr
{
namespace
{
// Without a runtime no session is created; the other calls are never reached with a
// session but answer harmlessly all the same.
class MissingRuntimeImpl final : public MissingVendorLibrary<Runtime>
{
public:
    using MissingVendorLibrary::MissingVendorLibrary;

    Result Initialize() override { return kErrorRuntimeMissing; }
    Result Create(Session* session, uint64_t*) override
    {
        if (session != nullptr)
            *session = nullptr;
        return kErrorRuntimeMissing;
    }
    void Destroy(Session) override {}
    void Shutdown() override {}
    void GetLastErrorInfo(ErrorInfo* info) override
    {
        if (info == nullptr)
            return;
        info->result = kErrorRuntimeMissing;
        std::snprintf(info->errorString, sizeof(info->errorString), "%s", WhyUnavailable().c_str());
    }
    HeadsetDesc GetHeadsetDesc(Session) override { return HeadsetDesc{}; }
    Result GetSessionStatus(Session, SessionStatus* status) override
    {
        if (status != nullptr)
            *status = SessionStatus{};
        return kErrorRuntimeMissing;
    }
    TrackingState GetTrackingState(Session, double, bool) override { return TrackingState{}; }
    Result GetInputState(Session, ControllerType, InputState* state) override
    {
        if (state != nullptr)
            *state = InputState{};
        return kErrorRuntimeMissing;
    }
    Sizei GetFovTextureSize(Session, Eye, FovPort, float) override { return Sizei{0, 0}; }
    EyeRenderDesc GetRenderDesc(Session, Eye eye, FovPort fov) override
    {
        return EyeRenderDesc{eye, fov, Posef{{0, 0, 0, 1}, {0, 0, 0}}};
    }
    double GetPredictedDisplayTime(Session, int64_t) override { return 0.0; }
    double GetTimeInSeconds() override { return 0.0; }
    Result CreateTextureSwapChainGL(Session, const TextureSwapChainDesc*, SwapChain* chain) override
    {
        if (chain != nullptr)
            *chain = nullptr;
        return kErrorRuntimeMissing;
    }
    Result GetTextureSwapChainLength(Session, SwapChain, int* length) override
    {
        if (length != nullptr)
            *length = 0;
        return kErrorRuntimeMissing;
    }
    Result GetTextureSwapChainCurrentIndex(Session, SwapChain, int* index) override
    {
        if (index != nullptr)
            *index = 0;
        return kErrorRuntimeMissing;
    }
    Result GetTextureSwapChainBufferGL(Session, SwapChain, int, uint32_t* texture) override
    {
        if (texture != nullptr)
            *texture = 0;
        return kErrorRuntimeMissing;
    }
    Result CommitTextureSwapChain(Session, SwapChain) override { return kErrorRuntimeMissing; }
    void DestroyTextureSwapChain(Session, SwapChain) override {}
    Result CreateMirrorTextureWithOptionsGL(Session, const MirrorTextureDesc*, MirrorTexture* mirror) override
    {
        if (mirror != nullptr)
            *mirror = nullptr;
        return kErrorRuntimeMissing;
    }
    Result GetMirrorTextureBufferGL(Session, MirrorTexture, uint32_t* texture) override
    {
        if (texture != nullptr)
            *texture = 0;
        return kErrorRuntimeMissing;
    }
    void DestroyMirrorTexture(Session, MirrorTexture) override {}
    Result SubmitFrame(Session, int64_t, const ViewScaleDesc*, const LayerHeader* const*, unsigned) override
    {
        return kErrorRuntimeMissing;
    }
    Result SetControllerVibration(Session, ControllerType, float, float) override { return kErrorRuntimeMissing; }
};
} // namespace

std::shared_ptr<Runtime> MissingRuntime(const std::string& reason)
{
    return std::make_shared<MissingRuntimeImpl>(reason);
}
} // namespace Ovr
