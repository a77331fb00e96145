#include "zvapplication/zvApplication.h"
#include "zvapplication/CurrentGLContext.h"
#include "zvapplication/DrawSceneMatrix.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "inworld/DroneCamera.h"
#include "inworld/HUD.h"
#include "keyframes/KeyFrameManager.h"
#include "narration/player/NarrationPlayer.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "projects/BaseProject.h"
#include "projects/voxelproject/VoxelProject.h"
#include "room/RoomManager.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqscene/RenderQueue.h"
#include "tqframework/tqscene/SceneNode.h"
#include "zvapplication/CubeMapTga.h"
#include "zvapplication/PanoramaRenderer.h"

#include <epoxy/gl.h>
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
// Half the distance between the eyes of a stereo panorama, in metres.
constexpr float kHalfEyeDistance = 0.032f;
// Lifts the up and down targets off the vertical so the camera keeps a heading.
constexpr float kUpTargetOffset = 0.00001f;
constexpr int kCubeMapFaceSize = 512;

// Whether the context can hold a render target of the size: a receiver may come
// from the host and ask for any. A refused size is logged when it differs from the
// one refused last, so a receiver that keeps asking does not fill the log.
bool FitsRenderTarget(glm::ivec2 size)
{
    GLint renderbuffer = 0;
    GLint texture = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    const int largest = std::min(renderbuffer, texture);
    if (size.x <= largest && size.y <= largest)
        return true;
    static glm::ivec2 s_lastRefused{0};
    if (size != s_lastRefused)
        LogMessage(LogWarning, "Off-screen render of %dx%d pixels refused: the largest render target is %d pixels",
                   size.x, size.y, largest);
    s_lastRefused = size;
    return false;
}

// The pixel-pack state that glGetTexImage writes with, set to the rows a Raster
// holds (padded to 4 bytes, no skips, client memory) and put back afterwards.
class PackState
{
public:
    PackState()
    {
        glGetIntegerv(GL_PACK_ALIGNMENT, &m_alignment);
        glGetIntegerv(GL_PACK_ROW_LENGTH, &m_rowLength);
        glGetIntegerv(GL_PACK_SKIP_ROWS, &m_skipRows);
        glGetIntegerv(GL_PACK_SKIP_PIXELS, &m_skipPixels);
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &m_buffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    ~PackState()
    {
        glPixelStorei(GL_PACK_ALIGNMENT, m_alignment);
        glPixelStorei(GL_PACK_ROW_LENGTH, m_rowLength);
        glPixelStorei(GL_PACK_SKIP_ROWS, m_skipRows);
        glPixelStorei(GL_PACK_SKIP_PIXELS, m_skipPixels);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(m_buffer));
    }
    PackState(const PackState&) = delete;
    PackState& operator=(const PackState&) = delete;

private:
    GLint m_alignment = 4;
    GLint m_rowLength = 0;
    GLint m_skipRows = 0;
    GLint m_skipPixels = 0;
    GLint m_buffer = 0;
};

// Level-0 size of the texture bound to GL_TEXTURE_2D on the active unit.
glm::ivec2 BoundTextureSize()
{
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    return {width, height};
}

void SetFakeHead(VoxelProject* project, const glm::vec3& position)
{
    if (project)
        project->GetOctree().SetFakeHeadPosition(position);
}

glm::vec3 HorizontalHeading(const glm::vec3& direction)
{
    const glm::vec3 flat(direction.x, direction.y, 0.0f);
    const float length = glm::length(flat);
    // Looking straight up or down has no heading: keep the room's forward.
    return length > 1e-6f ? flat / length : glm::vec3(0.0f, 1.0f, 0.0f);
}
} // namespace

void zvApplication::EnsureOffscreenTargets()
{
    if (m_offscreenFBO.GetID() == FBO::kNoFramebuffer)
        m_offscreenFBO.Init(1, 1, true, false, true, true);
    if (m_offscreenMultisampleFBO.GetID() == FBO::kNoFramebuffer)
        m_offscreenMultisampleFBO.InitMultisample(1, 1, true, false, true, true);
}

Raster zvApplication::OffScreenRender(glm::ivec2 size, bool alpha, float fieldOfView)
{
    const int width = size.x;
    const int height = size.y;
    if (width <= 0 || height <= 0)
    {
        LogMessage(0, "Off-screen render of %dx%d pixels skipped: nothing to draw", width, height);
        return Raster();
    }
    if (!CurrentGLContextFor("Off-screen render") || !FitsRenderTarget(size))
        return Raster();
    VoxelProject* project = m_core ? BaseProject::ToVoxelProject(m_core->GetProject()) : nullptr;
    VoxelProject* attached = m_core ? m_core->GetAttachedProject() : nullptr;
    // Foveation follows the headset's gaze; a capture wants every pixel sharp.
    const bool projectFoveated = project && project->GetIsFoveatedEnabled();
    const bool attachedFoveated = attached && attached->GetIsFoveatedEnabled();
    if (projectFoveated)
        project->SetFoveated(false);
    if (attachedFoveated)
        attached->SetFoveated(false);

    // The studio camera films the data whole: the user's head cuts nothing away.
    const DroneCamera* droneCamera = m_core ? m_core->GetDroneCamera() : nullptr;
    const bool drone = droneCamera && droneCamera->GetIsDroneEnabled();
    SetHeadClipping(drone, false);

    const bool msaa = !drone && ConfigManager::GetBoolVariable("useMSAA");
    if (HUD* hud = m_core ? m_core->GetHUD() : nullptr)
        hud->OffScreenRender();
    EnsureOffscreenTargets();
    m_offscreenFBO.Resize(width, height);
    m_offscreenFBO.Bind();
    FBO* target = &m_offscreenFBO;
    if (msaa)
    {
        m_offscreenFBO.Unbind();
        m_offscreenMultisampleFBO.ResizeMultisample(width, height);
        m_offscreenMultisampleFBO.Bind();
        target = &m_offscreenMultisampleFBO;
    }

    if (TQ::Camera* camera = m_core ? m_core->GetCamera() : nullptr)
    {
        camera->SetPerspective(fieldOfView, float(width) / float(height));
        camera->SetPixelsPerRadian(float(height) * kDesktopPixelsPerRadianPerPixel);
    }
    SetDrawnViewSize({width, height, width, height});

    const KeyFrameManager* keyFrames = m_core ? m_core->GetKeyFrameManager() : nullptr;
    const bool cameraCapture = (keyFrames && keyFrames->GetIsCapturing()) || drone;
    // The patches render into targets of their own (the binding of the picture's is kept).
    DrawOrthogonalPatches();
    const auto& depth = target->GetDepthTexture();
    NonGUIDraw(depth ? int(depth->GetName()) : 0, msaa, true, true, cameraCapture, fieldOfView);
    if (drone)
    {
        ShowInWindow(glm::ivec2(width, height));
        SetHeadClipping(true, true);
    }
    else if (msaa)
    {
        // Resolve the whole target, whatever the window's size.
        m_offscreenMultisampleFBO.BindRead();
        m_offscreenFBO.BindDraw();
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }

    m_offscreenFBO.Unbind();
    m_offscreenFBO.BindColorTexture(0);
    if (attachedFoveated)
        attached->SetFoveated(true);
    Raster picture = GrabScreen(size, alpha);
    if (projectFoveated)
        project->SetFoveated(true);
    return picture;
}

void zvApplication::SetHeadClipping(bool apply, bool on)
{
    if (!apply || !m_core || !m_core->GetProject())
        return;
    for (VoxelProject* project : {BaseProject::ToVoxelProject(m_core->GetProject()), m_core->GetAttachedProject()})
        if (project)
            project->GetOctree().SetUseHeadClipping(on);
}

void zvApplication::ShowInWindow(glm::ivec2 size)
{
    // The bytes as they are: the window gets the picture the capture gets.
    const bool srgb = glIsEnabled(GL_FRAMEBUFFER_SRGB) == GL_TRUE;
    glDisable(GL_FRAMEBUFFER_SRGB);
    m_offscreenFBO.BindRead();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Only what both the picture and the window hold.
    const int width = std::min(size.x, m_screenViewport.framebufferWidth);
    const int height = std::min(size.y, m_screenViewport.framebufferHeight);
    if (width > 0 && height > 0)
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (srgb)
        glEnable(GL_FRAMEBUFFER_SRGB);
}

Raster zvApplication::GrabScreen(glm::ivec2 size, bool alpha)
{
    if (!CurrentGLContextFor("GrabScreen"))
        return Raster();
    const glm::ivec2 bound = BoundTextureSize();
    if (size.x <= 0 || size.y <= 0 || bound != size)
    {
        LogMessage(0, "GrabScreen: the bound texture is %dx%d, not the %dx%d asked for", bound.x, bound.y, size.x,
                   size.y);
        return Raster();
    }
    Raster picture = Raster::ConstructEmpty(alpha ? Raster::RGBA8 : Raster::RGB8, glm::ivec3(size.x, size.y, 1));
    if (!picture.Valid())
        return Raster();
    PackState pack;
    glGetTexImage(GL_TEXTURE_2D, 0, alpha ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, picture.GetData());
    return picture;
}

Raster zvApplication::OffScreenRenderStereoVR(glm::ivec2 size, bool)
{
    const bool phone = ConfigManager::GetStringVariable("videoCaptureMode") == "Stereo for Phone";
    const int faceSize = phone ? size.x / 2 : size.x / 4;
    TQ::Camera* camera = m_core ? m_core->GetCamera() : nullptr;
    if (faceSize <= 0 || !camera)
    {
        LogMessage(0, "Stereo render of width %d skipped: %s", size.x,
                   camera ? "the faces would be empty" : "there is no camera");
        return Raster();
    }
    if (!CurrentGLContextFor("Stereo render") || !FitsRenderTarget(glm::ivec2(faceSize)))
        return Raster();
    const PanoramaRenderer table(faceSize, phone);
    if (table.IsEmpty())
        return Raster();
    const int rows = phone ? table.GetRows() / 2 : table.GetRows();
    const int rowStep = phone ? 2 : 1;

    VoxelProject* project = BaseProject::ToVoxelProject(m_core->GetProject());
    VoxelProject* attached = m_core->GetAttachedProject();
    glm::vec3 position = camera->GetPosition();
    glm::vec3 direction = camera->GetDirection();
    glm::vec3 up;
    const KeyFrameManager* keyFrames = m_core->GetKeyFrameManager();
    const NarrationPlayer* narration = m_core->GetNarrationPlayer();
    const StateSync::WorldState* state = m_core->GetWorldState();
    if (keyFrames && keyFrames->GetIsCapturing() && narration && narration->GetState() == NarrationPlayer::Playing &&
        state)
    {
        // A narration's video looks around from where its viewer stood.
        const auto* global = reinterpret_cast<const StateSync::GlobalState*>(state->GetGlobalBytes());
        position = glm::make_vec3(global->narrationViewerPosition);
        direction = glm::make_vec3(global->narrationViewerLookDirection);
        const float heading = std::atan2(direction.y, direction.x);
        up = glm::vec3(kUpTargetOffset * std::cos(heading), kUpTargetOffset * std::sin(heading), 1.0f);
    }
    else
    {
        const float angle = m_core->GetVRWorldTransform() ? m_core->GetVRWorldTransform()->GetRotation() : 0.0f;
        up = glm::vec3(-kUpTargetOffset * std::sin(angle), kUpTargetOffset * std::cos(angle), 1.0f);
    }
    const glm::vec3 forward = HorizontalHeading(direction);
    const glm::vec3 right = glm::normalize(glm::vec3(forward.y, -forward.x, 0.0f));

    std::array<Raster, 2> eyes;
    for (int eye = 0; eye < 2; ++eye)
    {
        const glm::vec3 e = position + (eye == 0 ? kHalfEyeDistance : -kHalfEyeDistance) * right;
        camera->SetPosition(e);
        SetFakeHead(project, e);
        SetFakeHead(attached, e);
        struct Face
        {
            glm::vec3 target;
            int index;
        };
        const Face faces[] = {{e - right, 1}, {e + right, 3},        {e + forward, 2},
                              {e - forward, 4}, {e + up, 5}, {e + glm::vec3(up.x, up.y, -1.0f), 0}};
        std::array<Raster, PanoramaRenderer::kFaceCount> pictures;
        for (const Face& face : faces)
        {
            camera->LookAt(face.target);
            pictures[face.index] = OffScreenRender(glm::ivec2(faceSize), false, 90.0f);
        }
        eyes[eye] = table.Resample(pictures, rows, rowStep);
    }
    camera->SetPosition(glm::vec3(0.0f, 1.0f, 2.0f));
    camera->SetDirection(glm::vec3(0.0f, 1.0f, 0.0f));

    const int side = faceSize * (phone ? 2 : 4);
    Raster result = Raster::ConstructEmpty(Raster::RGB8, glm::ivec3(side, side, 1));
    result.Place(eyes[0], glm::ivec3(0));
    result.Place(eyes[1], glm::ivec3(0, phone ? faceSize : 2 * faceSize, 0));
    return result;
}

void zvApplication::GenerateCubeMap()
{
    if (!CurrentGLContextFor("Cube map"))
        return;
    // With depth, so that the room's walls and furniture hide what stands behind them.
    FBO target;
    target.Init(kCubeMapFaceSize, kCubeMapFaceSize, true, false, false, true);
    glViewport(0, 0, kCubeMapFaceSize, kCubeMapFaceSize);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);

    TQ::Camera* camera = m_core ? m_core->GetCamera() : nullptr;
    RoomManager* room = m_core ? m_core->GetRoom() : nullptr;
    SceneNode* node = room ? room->GetNode() : nullptr;
    if (!node)
        LogMessage(0, "Cube map: there is no room to draw; the faces stay empty");
    if (camera)
        camera->SetPosition(glm::vec3(0.0f, 0.0f, 1.5f));

    struct Face
    {
        const char* file;
        glm::vec3 up;
        glm::vec3 direction;
    };
    static const Face s_faces[] = {
        {"xp.tga", {0, 1, 0}, {1, 0, 0}},  {"xn.tga", {0, 1, 0}, {-1, 0, 0}}, {"yp.tga", {0, 0, -1}, {0, -1, 0}},
        {"yn.tga", {0, 0, 1}, {0, 1, 0}},  {"zp.tga", {0, 1, 0}, {0, 0, 1}},  {"zn.tga", {0, 1, 0}, {0, 0, -1}},
    };
    std::vector<uint8_t> pixels(size_t(kCubeMapFaceSize) * kCubeMapFaceSize * 3);
    for (const Face& face : s_faces)
    {
        if (camera)
        {
            camera->SetUp(face.up);
            camera->SetPerspective(90.0f, 1.0f);
            camera->SetDirection(face.direction);
            camera->SetFrustum();
        }
        target.Bind();
        // Each face starts from an empty target, not from the face before it.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        if (m_skyboxQueue && camera)
        {
            m_skyboxQueue->Clear();
            if (node)
                m_skyboxQueue->Add(node);
            m_skyboxQueue->Flush(*camera);
        }
        target.Unbind();
        target.BindColorTexture(0);
        {
            PackState pack;
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        CubeMapTga::Write(face.file, pixels.data(), kCubeMapFaceSize, kCubeMapFaceSize);
    }
    target.Release();
}
