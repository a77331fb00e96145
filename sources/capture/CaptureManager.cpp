#include "capture/CaptureManager.h"

#include "capture/CaptureHost.h"
#include "capture/CaptureReciever.h"
#include "capture/CaptureRenderer.h"
#include "capture/VideoTarget.h"
#include "configsettings/ConfigManager.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"

#include <cstring>
#include <exception>
#include <string>

namespace
{
constexpr int kNarrationPlaying = 2;
constexpr int kPresentationPlaying = 1;

// A copy with pixels of its own, so that a receiver that changes its frame does not
// change the manager's.
Raster CopyPixels(const Raster& frame)
{
    if (!frame.GetData() || frame.GetDataSize() == 0)
        return frame;
    Raster copy = Raster::ConstructEmpty(frame);
    if (copy.GetData() && copy.GetDataSize() == frame.GetDataSize())
        std::memcpy(copy.GetData(), frame.GetData(), frame.GetDataSize());
    return copy;
}
} // namespace

CaptureManager::CaptureManager(ICaptureHost* host) : m_host(host) {}

template <class Call>
bool CaptureManager::Guarded(Call call)
{
    // A receiver may come from the host: whatever it throws stays here, the
    // receiver is let go as if it were done, and the frame goes on.
    try
    {
        call();
    }
    catch (const std::exception& error)
    {
        ReceiverFailed(error.what());
    }
    catch (...)
    {
        ReceiverFailed("an exception that is not a standard one");
    }
    // A managed host's receiver cannot throw through the engine: its wrapper caught
    // what it threw and reported it here.
    if (m_receiver)
    {
        const std::string failure = m_receiver->TakeHostFailure();
        if (!failure.empty())
            ReceiverFailed(failure.c_str());
    }
    return !m_receiverFailed;
}

void CaptureManager::ReceiverFailed(const char* what)
{
    if (!m_receiverFailed)
        LogMessage(LogError, "The capture receiver failed (%s); it is released", what);
    m_receiverFailed = true;
}

CaptureManager::~CaptureManager() = default;

void CaptureManager::SetReciever(std::shared_ptr<CaptureReciever> receiver)
{
    m_receiver = std::move(receiver);
    m_hasReceiver = m_receiver != nullptr;
    m_receiverFailed = false;
}

bool CaptureManager::IsCameraCapture() const
{
    return m_host && (m_host->GetIsKeyFrameCapturing() || m_host->GetIsDroneEnabled());
}

void CaptureManager::PushAudioBuffer(const char* bytes, int32_t byteCount)
{
    if (m_receiver && !m_receiverFailed)
        Guarded([&] { m_receiver->PushAudioBuffer(bytes, byteCount); });
}

void CaptureManager::DoOffScreenRender(ICaptureRenderer* app)
{
    if (!m_receiver || !app || m_receiverFailed)
        return;
    Guarded([&] { RenderOffScreen(*app); });
}

void CaptureManager::RenderOffScreen(ICaptureRenderer& renderer)
{
    ICaptureRenderer* app = &renderer;
    if (!m_receiver->IsOffscreen())
        return;
    // Held for the whole render: a receiver may drop itself from the manager.
    const std::shared_ptr<CaptureReciever> receiver = m_receiver;
    const glm::ivec2 size = receiver->GetSize();
    const bool alpha = receiver->IsAlphaNeeded();
    if ((m_host && m_host->GetShouldStartKeyFrameCapture()) || !receiver->IsFrameNeeded())
    {
        // A requested video capture starts here and renders from the next frame on.
        if (m_host)
        {
            m_host->SetIsKeyFrameCapturing(true);
            m_host->SetShouldStartKeyFrameCapture(false);
        }
        return;
    }

    const bool stereo = IsStereoCaptureMode(ConfigManager::GetStringVariable("videoCaptureMode"));
    const bool capturing = m_host && m_host->GetIsKeyFrameCapturing();
    const bool narrationPlaying = m_host && m_host->GetNarrationPlaybackState() == kNarrationPlaying;
    const bool presentationPlaying = m_host && m_host->GetPresentationPlaybackState() == kPresentationPlaying;

    receiver->PreRender(this);
    Raster frame = stereo && capturing ? app->OffScreenRenderStereoVR(size, alpha)
                                       : app->OffScreenRender(size, alpha, receiver->GetFOV());
    receiver->PostRender(this);

    if (capturing && (narrationPlaying || presentationPlaying))
    {
        // Until the recorded viewer is placed the frame shows the wrong view: the
        // video counts an empty frame as skipped and its time goes on.
        const glm::vec4 head = m_host->GetFirstUserHeadTransform()[3];
        if (head == glm::vec4(0.0f) || !m_host->GetHasAppliedViewerPosition())
        {
            receiver->PushFrame(Raster());
            return;
        }
    }
    Deliver(std::move(frame));
}

void CaptureManager::OnScreenRenderDone(ICaptureRenderer* app)
{
    if (!m_receiver || !app || m_receiverFailed)
        return;
    Guarded([&] {
        if (m_receiver->IsOffscreen() || !m_receiver->IsFrameNeeded())
            return;
        Deliver(app->GrabScreen(m_receiver->GetSize(), m_receiver->IsAlphaNeeded()));
    });
}

void CaptureManager::Deliver(Raster frame)
{
    const std::shared_ptr<CaptureReciever> receiver = m_receiver;
    m_lastRaster = CopyPixels(frame);
    receiver->PushFrame(std::move(frame));
}

void CaptureManager::Update(float dt)
{
    if (!m_receiver)
        return;
    const bool narrationPlaying = m_host && m_host->GetNarrationPlaybackState() == kNarrationPlaying;
    const bool presentationPlaying = m_host && m_host->GetPresentationPlaybackState() == kPresentationPlaying;
    const bool capturing = m_host && m_host->GetIsKeyFrameCapturing();

    bool done = m_receiverFailed;
    if (!done && !Guarded([&] { done = m_receiver->IsDone(); }))
        done = true;
    if (done)
    {
        if (m_host && m_host->HasProgressBar())
            m_host->CloseProgressBar();
        if (capturing)
        {
            m_host->SetIsKeyFrameCapturing(false);
            m_host->UpdateDisplayContent();
            if (!narrationPlaying)
            {
                m_host->SetKeyFrameMenusDirty(true, true);
                m_host->SetKeyFrameCaptureTime(0, false);
            }
            const std::weak_ptr<char> alive = m_lifetime;
            TaskManager::GetInstance().PushMainThreadJob(new MainThreadJob([this, alive]() {
                if (alive.lock())
                    NotifyVideoExportComplete();
            }));
        }
        const bool drone = m_host && m_host->GetIsDroneEnabled();
        SetReciever(drone ? m_host->GetDroneCaptureReceiver() : nullptr);
        return;
    }

    Guarded([&] { AdvanceClocks(dt, capturing, narrationPlaying, presentationPlaying); });
}

void CaptureManager::AdvanceClocks(float dt, bool capturing, bool narrationPlaying, bool presentationPlaying)
{
    if (capturing && m_receiver->IsFrameNeeded())
    {
        // While a video is captured this is the only clock of the narration and the
        // key frames: they advance to the time of the frame to come.
        const float t = m_receiver->GetNextFrameTime();
        if (presentationPlaying)
            m_host->AdvanceNarration(
                t - (m_host->GetPresentationElapsedSeconds() + float(m_host->GetNarrationElapsedSeconds())));
        else if (narrationPlaying)
            m_host->AdvanceNarration(t - float(m_host->GetNarrationElapsedSeconds()));
        else
            m_host->SetKeyFrameCaptureTime(int32_t(t * 1000.0f), true);
    }
    m_receiver->Update(dt);
}

void CaptureManager::NotifyVideoExportComplete()
{
    if (m_host)
        m_host->ShowCaptureMessage("Video export complete", 1.0f);
}
