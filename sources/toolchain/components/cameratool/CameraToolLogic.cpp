#include "toolchain/components/cameratool/CameraToolLogic.h"

#include "capture/FrameCallbackReceiver.h"
#include "capture/ImageEncoding.h"
#include "configsettings/ConfigManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "inworld/ConfirmationPrompt.h"
#include "inworld/HUD.h"
#include "taskmanager/taskmanager.h"
#include "toolchain/Tool.h"
#include "toolchain/components/cameratool/CameraToolHost.h"
#include "toolchain/components/cameratool/PhotoFiles.h"
#include "tqframework/GLHelpers.h"
#include "tqframework/Texture.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>

namespace
{
using TQ::VR::IController;

constexpr float kVertexSize = 0.001f;
// The viewfinder's lens: what the photo's off-screen render sees.
constexpr float kFieldOfViewDegrees = 60.0f;
constexpr float kAspect = 1.6f;
constexpr float kNear = 0.07f;
constexpr float kFar = 100.0f;
// The flash hangs this far before the head.
constexpr float kFlashDistance = 1.5f * 0.35f;
constexpr float kFlashHalfDiagonal = 0.25f;
// The unit diagonal of a 16:9 rectangle.
constexpr float kDiagonalX = 0.8715758f;
constexpr float kDiagonalY = 0.4902608f;
constexpr int kFlashFrames = 5;

bool IsTriggerHeld(const TQ::VR::IControllerPtr& controller)
{
    const std::vector<int32_t>& states = controller->GetButtonStates();
    return size_t(IController::Trigger) < states.size() &&
           states[size_t(IController::Trigger)] >= IController::kPressed;
}

// The photo the capture renders: one RGB slice of the photo's size.
bool IsUsablePhoto(const Raster& photo)
{
    return photo.Valid() && photo.GetDataType() == Raster::RGB8 &&
           photo.GetSize() == glm::ivec3(CameraToolLogic::kPhotoWidth, CameraToolLogic::kPhotoHeight, 1);
}

std::shared_ptr<TQ::Texture> UploadPhotoTexture(const Raster& photo)
{
    if (!TQ::GLEntryPointsLoaded())
        return nullptr;
    std::shared_ptr<TQ::Texture> texture = TQ::Texture::Create();
    const glm::ivec3 size = photo.GetSize();
    texture->Bind(0);
    // The raster's rows are padded to 4 bytes, as GL unpacks them by default.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8, size.x, size.y, 0, GL_RGB, GL_UNSIGNED_BYTE, photo.GetData());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    texture->Unbind();
    texture->SetSize(uint32_t(size.x), uint32_t(size.y));
    return texture;
}

glm::ivec4 AccentColour()
{
    const glm::vec4 colour = GUILoader::GetInstance().GetColorVariable("AccentSolid");
    return glm::ivec4(int(colour.r * 255.0f), int(colour.g * 255.0f), int(colour.b * 255.0f),
                      int(colour.a * 255.0f));
}
} // namespace

bool CameraToolLogic::s_photoPending = false;

CameraToolLogic::CameraToolLogic(Tool* tool) : ToolComponent(tool), m_host(std::make_unique<CoreCameraToolHost>(tool))
{
}

// A photo left undecided must not keep the other hand from taking one.
CameraToolLogic::~CameraToolLogic()
{
    ReleasePending();
}

void CameraToolLogic::SetHost(std::unique_ptr<ICameraToolHost> host)
{
    m_host = host ? std::move(host) : std::make_unique<CoreCameraToolHost>(GetTool());
}

void CameraToolLogic::SetUploadWait(std::chrono::milliseconds limit, std::chrono::milliseconds interval)
{
    m_uploadWaitLimit = limit;
    m_uploadWaitInterval = interval;
}

void CameraToolLogic::Init(const pugi::xml_node& /*element*/)
{
    m_takePicture = false;
    m_viewfinderOn = false;
    m_captureRequested = false;
    m_photoHeld = false;
    m_photoSettled = true;
    m_flashTime = 0.0f;
    m_flashTexture = TextureManager::GetInstance().GetTexture(kFlashTexture, false);
    for (int k = 0; k < 8; ++k)
    {
        const int s = k & 1;
        const int j = (k >> 1) & 1;
        const int i = (k >> 2) & 1;
        m_frustumCorners[size_t(k)] = glm::vec3(float(2 * s - 1), float(2 * j - 1), float(2 * i - 1));
    }
    m_inverseProjection =
        glm::inverse(glm::perspective(glm::radians(kFieldOfViewDegrees), kAspect, kNear, kFar));
    // The prompt may outlive the logic: a late click does nothing.
    const std::weak_ptr<char> alive = m_lifetime;
    m_saveAction = [this, alive] {
        if (!alive.expired())
            SavePhoto();
    };
    m_cancelAction = [this, alive] {
        if (!alive.expired())
            CancelPhoto();
    };
    m_showOnTVAction = [this, alive] {
        if (!alive.expired())
            ShowPhotoOnTV();
    };
}

bool CameraToolLogic::IsPromptShowing()
{
    const ConfirmationPrompt* prompt = m_host->GetPrompt();
    return prompt && prompt->GetIsShowing();
}

bool CameraToolLogic::ButtonPressed(TQ::VR::IControllerPtr /*controller*/, TQ::VR::IControllerPtr /*other*/,
                                    TQ::VR::IController::Button button)
{
    if (button != IController::Trigger)
        return false;
    // The menu action clicks the prompt's buttons with this press.
    if (IsPromptShowing())
        return false;
    if (s_photoPending)
    {
        m_host->ShowHudMessage(kAlreadyTaken, kAlreadyTakenMs, HUD::kDefaultScale);
        return true;
    }
    m_takePicture = false;
    m_photoHeld = false;
    m_viewfinderOn = true;
    if (ConfigManager::GetBoolVariable("useHighDataQuality"))
        m_host->ShowHudMessage(kHighResNotice, kHighResNoticeMs, kHighResNoticeScale);
    return true;
}

bool CameraToolLogic::ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr /*other*/,
                                     TQ::VR::IController::Button button)
{
    if (button == IController::Trigger)
    {
        if (IsPromptShowing() || s_photoPending)
            return false;
        TakePicture(controller);
        return true;
    }
    if (button == IController::Grip)
    {
        ConfirmationPrompt* prompt = m_host->GetPrompt();
        if (!prompt || !prompt->GetIsShowing())
            return false;
        prompt->SetIsShowing(false);
        return true;
    }
    return false;
}

void CameraToolLogic::TakePicture(const TQ::VR::IControllerPtr& controller)
{
    if (controller)
        controller->SetVibration(kVibration, 0);
    m_takePicture = true;
    m_viewfinderOn = false;
    m_captureRequested = true;
    m_photoSettled = false;
    m_saveFailed = false;
    // The regions' boxes are not part of the photo.
    m_host->SetRegionBoxesDrawn(false);
}

void CameraToolLogic::Update(float seconds)
{
    const TQ::VR::IControllerPtr& controller = GetTool() ? GetTool()->GetController() : nullptr;
    // A release lost while the headset was away is taken as one.
    if (m_host->IsHeadsetActive() && controller && m_viewfinderOn && !IsTriggerHeld(controller))
        TakePicture(controller);

    if (m_viewfinderOn)
    {
        m_flashTime = 0.0f;
        DrawViewfinder(m_host->GetHeadPosition(), m_host->GetWorldMatrix());
    }
    else if (m_captureRequested && !m_photoHeld)
        RequestCapture();
    else if (m_takePicture && !m_captureRequested && !m_photoHeld)
        FetchPhoto();
    else if (m_takePicture && !m_photoSettled)
        Decide(seconds);
}

void CameraToolLogic::RequestCapture()
{
    if (m_host->HasCurrentProject())
        m_host->CreateCard(m_card);
    const std::weak_ptr<char> alive = m_lifetime;
    auto receiver = std::make_shared<FrameCallbackReceiver>(
        glm::ivec2(kPhotoWidth, kPhotoHeight), false, [this, alive](Raster frame) {
            if (!alive.expired())
                OnCaptureDone(frame);
        });
    if (!m_host->InstallCaptureReceiver(receiver))
        LogMessage(LogWarning, "The photo cannot be captured: there is no capture manager");
    m_captureRequested = false;
}

void CameraToolLogic::OnCaptureDone(const Raster& /*frame*/)
{
    // The next update fetches again, now the rendered frame.
    m_photoHeld = false;
}

void CameraToolLogic::FetchPhoto()
{
    m_photoHeld = true;
    m_photo = m_host->GetLastCapture();
    m_photoTexture.reset();
    if (IsUsablePhoto(m_photo))
        m_photoTexture = UploadPhotoTexture(m_photo);
    else
    {
        const glm::ivec3 size = m_photo.GetSize();
        LogMessage(LogWarning, "The captured photo is %s (%d x %d x %d, type %d), not a %d x %d RGB picture",
                   m_photo.Valid() ? "of another kind" : "empty", size.x, size.y, size.z, int(m_photo.GetDataType()),
                   kPhotoWidth, kPhotoHeight);
        m_photo = Raster();
    }
    m_host->SetRegionBoxesDrawn(true);
}

void CameraToolLogic::Decide(float seconds)
{
    if (!s_photoPending)
    {
        s_photoPending = true;
        m_holdsPending = true;
    }
    const bool skip = ConfigManager::GetBoolVariable("cameraToolSkipConfirmation");
    // After a failed save the user decides, even when saving without asking.
    const bool ask = !skip || m_saveFailed;
    if (ask)
    {
        ShowSavePrompt();
        if (ConfirmationPrompt* prompt = m_host->GetPrompt())
            prompt->Show();
    }
    m_flashTime += seconds;
    if (m_flashTime < float(kFlashFrames) * seconds)
        DrawFlash();
    else if (!ask)
    {
        m_saveAction();
        if (ConfirmationPrompt* prompt = m_host->GetPrompt())
            prompt->SetIsShowing(false);
    }
}

void CameraToolLogic::DrawFlash()
{
    GeometryRenderer* renderer = m_host->GetGeometryRenderer();
    if (!renderer)
        return;
    const glm::vec3 head = m_host->GetHeadPosition();
    const glm::mat4 world = m_host->GetWorldMatrix();
    const glm::vec3 c0(world[0]);
    const glm::vec3 c1(world[1]);
    const glm::vec3 c2(world[2]);
    const glm::vec3 centre = head - c2 * kFlashDistance;
    const glm::vec3 a = kFlashHalfDiagonal * (-kDiagonalX * c0 - kDiagonalY * c1);
    const glm::vec3 b = kFlashHalfDiagonal * (kDiagonalX * c0 - kDiagonalY * c1);
    const glm::ivec4 white(255, 255, 255, 255);
    renderer->AddVertex(centre + a, kVertexSize, white);
    renderer->AddVertex(centre + b, kVertexSize, white);
    renderer->AddVertex(centre - b, kVertexSize, white);
    renderer->SetTexture(m_flashTexture, glm::ivec2(16, 16), glm::ivec2(8, 8));
    renderer->CommitPlanes();
}

glm::vec3 CameraToolLogic::GetViewfinderCorner(int k) const
{
    const glm::vec4 p = m_inverseProjection * glm::vec4(m_frustumCorners[size_t(k) % 8], 1.0f);
    return glm::vec3(p) / p.w;
}

void CameraToolLogic::DrawViewfinder(const glm::vec3& head, const glm::mat4& world)
{
    GeometryRenderer* renderer = m_host->GetGeometryRenderer();
    if (!renderer)
        return;
    const glm::ivec4 colour = AccentColour();
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), head) * world;
    std::array<glm::vec3, 8> q;
    for (int k = 0; k < 8; ++k)
        q[size_t(k)] = glm::vec3(m * glm::vec4(GetViewfinderCorner(k), 1.0f));
    // The near rectangle, then its edges towards the far plane; the far rectangle is not drawn.
    for (const int k : {0, 1, 3, 2, 0})
        renderer->AddVertex(q[size_t(k)], kVertexSize, colour);
    renderer->CommitLines();
    for (const auto& [from, to] : {std::pair(0, 4), std::pair(1, 5), std::pair(3, 7), std::pair(2, 6)})
    {
        renderer->AddVertex(q[size_t(from)], kVertexSize, colour);
        renderer->AddVertex(q[size_t(to)], kVertexSize, colour);
        renderer->CommitLines();
    }
}

void CameraToolLogic::ShowSavePrompt()
{
    ConfirmationPrompt* prompt = m_host->GetPrompt();
    if (!prompt)
        return;
    prompt->SetFirstButtonCallback(m_showOnTVAction);
    prompt->SetSecondButtonCallback(m_cancelAction);
    prompt->SetThirdButtonCallback(m_saveAction);
    prompt->SetTextAndTitle("Save the photo?", "");
    prompt->SetFirstButtonLabel("Show on TV");
    prompt->SetSecondButtonLabel("Cancel");
    prompt->SetThirdButtonLabel("Save");
    prompt->SetIcon(m_photoTexture);
}

void CameraToolLogic::SavePhoto()
{
    if (m_saving)
        return;
    // Until the save has answered, the prompt stays away.
    m_photoSettled = true;
    m_saveFailed = false;
    if (!IsUsablePhoto(m_photo))
    {
        LogMessage(LogWarning, "The photo is not saved: the capture gave no picture");
        FailSave();
        return;
    }
    // The file, or the card with its picture, is written on a worker; its answer comes
    // back on the frame thread.
    m_saving = true;
    const std::weak_ptr<char> alive = m_lifetime;
    if (m_host->HasCurrentProject())
    {
        m_savingName = m_host->SaveCard(m_card, m_photo, [this, alive](bool stored) {
            if (alive.expired())
                return;
            m_saving = false;
            if (stored)
                FinishSave(m_savingName);
            else
            {
                LogMessage(LogWarning, "The photo is not saved: its picture or its card was not stored");
                FailSave();
            }
        });
        if (m_savingName.empty())
        {
            m_saving = false;
            LogMessage(LogWarning, "The photo is not saved: the card store did not take its card");
            FailSave();
        }
        return;
    }
    const Raster photo = m_photo;
    const std::string stamp = TQ::FileSystem::GenDateTimeSecStr();
    TaskManager::GetInstance().PushFront(new Task([this, alive, photo, stamp](Task::OnComplete& onComplete) {
        const std::string saved = WriteNewPhotoPng(photo, stamp);
        onComplete = [this, alive, saved] {
            if (alive.expired())
                return;
            m_saving = false;
            if (saved.empty())
                FailSave();
            else
                FinishSave(saved);
        };
    }));
}

void CameraToolLogic::FinishSave(const std::string& savedPath)
{
    ReleasePending();
    m_photoHeld = false;
    m_photoSettled = true;
    m_saveFailed = false;
    const std::string folder =
        TQ::FileSystem::GetAbsolutePath(boost::filesystem::path(), TQ::Location::UserPictures).string();
    m_host->ShowMenuMessage("Saved to " + folder, kSavedSeconds);
    UploadPhoto(savedPath);
}

void CameraToolLogic::FailSave()
{
    // The photo stays pending: the prompt comes back to try again or cancel.
    m_saveFailed = true;
    m_photoSettled = false;
    m_host->ShowMenuMessage(kSaveFailed, kFailedSeconds);
}

void CameraToolLogic::ReleasePending()
{
    if (!m_holdsPending)
        return;
    s_photoPending = false;
    m_holdsPending = false;
}

void CameraToolLogic::CancelPhoto()
{
    ReleasePending();
    m_photoHeld = false;
    m_photoSettled = true;
    m_saveFailed = false;
}

void CameraToolLogic::ShowPhotoOnTV()
{
    // Nothing is put on the TV or sent to the others without a picture.
    if (!IsUsablePhoto(m_photo))
    {
        LogMessage(LogWarning, "The photo is not shown on the TV: the capture gave no picture");
        return;
    }
    m_host->DisplayOnTV(m_photo);
    const std::vector<unsigned char> png = Raster2PNG(m_photo);
    auto memory = std::make_shared<TQ::MemoryFileAppenable>();
    TQ::FileHandle file(memory, {});
    if (!png.empty())
        file.Write(reinterpret_cast<const char*>(png.data()), png.size());
    m_host->ShareSupplementalImage(kTVImageName, file);
}

void CameraToolLogic::UploadPhoto(const std::string& savedPath)
{
    if (!m_host->IsLoggedIn() || !m_host->GetAutoBindSteamVR())
        return;
    // No storage account, no place to upload to: skipped like a user who is not logged in.
    const std::string user = m_host->GetUserID();
    if (user.empty())
        return;
    const std::string key = PhotoUploadKey(savedPath, user, m_host->GetAdminID());
    if (key.empty())
        return;
    // Card pictures name their folder with a backslash.
    std::string relative = savedPath;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const std::string local = TQ::FileSystem::GetAbsolutePath(relative, TQ::Location::UserPictures).string();
    const std::chrono::milliseconds limit = m_uploadWaitLimit;
    const std::chrono::milliseconds interval = m_uploadWaitInterval;
    const std::weak_ptr<char> alive = m_lifetime;
    TaskManager::GetInstance().PushBack(
        new Task([this, alive, relative, local, key, limit, interval](Task::OnComplete& onComplete) {
            if (!WaitForNonEmptyFile(relative, TQ::Location::UserPictures, limit, interval))
                return;
            // The queue is handed over on the frame thread, where the logic's life is known.
            onComplete = [this, alive, local, key] {
                if (!alive.expired())
                    m_host->AddUploadTask(local, key);
            };
        }));
}
