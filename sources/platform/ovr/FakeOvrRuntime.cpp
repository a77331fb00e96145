#include "platform/ovr/FakeOvrRuntime.h"

#include <epoxy/gl.h>

#include <cstdio>

namespace Ovr
{
FakeRuntime::~FakeRuntime()
{
    // Whatever the device under test left behind.
    for (auto& entry : chains)
        if (!entry.second.textures.empty())
            glDeleteTextures(GLsizei(entry.second.textures.size()), entry.second.textures.data());
    for (auto& entry : mirrors)
        glDeleteTextures(1, &entry.second.texture);
}

HeadsetDesc FakeRuntime::DefaultHeadset()
{
    HeadsetDesc desc{};
    desc.type = HeadsetPresent;
    std::snprintf(desc.productName, sizeof(desc.productName), "%s", "Scripted headset");
    std::snprintf(desc.manufacturer, sizeof(desc.manufacturer), "%s", "Scripted maker");
    desc.defaultEyeFov[0] = {1.1f, 1.2f, 1.3f, 0.9f};
    desc.defaultEyeFov[1] = {1.1f, 1.2f, 0.9f, 1.3f};
    desc.maxEyeFov[0] = desc.defaultEyeFov[0];
    desc.maxEyeFov[1] = desc.defaultEyeFov[1];
    desc.resolution = {128, 48};
    desc.displayRefreshRate = 90.0f;
    return desc;
}

TrackingState FakeRuntime::DefaultTracking()
{
    TrackingState state{};
    state.headPose = {{0, 0, 0, 1}, {0, 0, 0}};
    state.handPoses[0] = state.headPose;
    state.handPoses[1] = state.headPose;
    return state;
}

uint32_t FakeRuntime::MirrorTextureName() const
{
    return mirrors.empty() ? 0 : mirrors.begin()->second.texture;
}

Result FakeRuntime::Create(Session* session, uint64_t* adapterId)
{
    if (adapterId != nullptr)
        *adapterId = 0;
    if (!Succeeded(createResult))
    {
        if (session != nullptr)
            *session = nullptr;
        return createResult;
    }
    ++sessionsCreated;
    if (session != nullptr)
        *session = reinterpret_cast<Session>(m_nextHandle++);
    return kSuccess;
}

void FakeRuntime::GetLastErrorInfo(ErrorInfo* info)
{
    if (info == nullptr)
        return;
    info->result = createResult;
    std::snprintf(info->errorString, sizeof(info->errorString), "%s", lastError.c_str());
}

Result FakeRuntime::GetSessionStatus(Session, SessionStatus* out)
{
    if (out != nullptr)
        *out = status;
    return kSuccess;
}

Result FakeRuntime::GetInputState(Session, ControllerType controller, InputState* state)
{
    if (state == nullptr)
        return kErrorInvalidParameter;
    *state = input[controller == ControllerRightTouch ? 1 : 0];
    return kSuccess;
}

EyeRenderDesc FakeRuntime::GetRenderDesc(Session, Eye eye, FovPort fov)
{
    return EyeRenderDesc{eye, fov, hmdToEye[eye == EyeRight ? 1 : 0]};
}

double FakeRuntime::GetTimeInSeconds()
{
    ++clockReads;
    clock += clockStep;
    return clock;
}

Result FakeRuntime::CreateTextureSwapChainGL(Session, const TextureSwapChainDesc* desc, SwapChain* chain)
{
    if (chain != nullptr)
        *chain = nullptr;
    if (failSwapChains || desc == nullptr || chain == nullptr)
        return kErrorInvalidParameter;
    Chain created;
    created.desc = *desc;
    created.textures.resize(size_t(swapChainLength));
    glGenTextures(GLsizei(created.textures.size()), created.textures.data());
    for (uint32_t texture : created.textures)
    {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, desc->width, desc->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    *chain = reinterpret_cast<SwapChain>(m_nextHandle++);
    chains[*chain] = std::move(created);
    return kSuccess;
}

Result FakeRuntime::GetTextureSwapChainLength(Session, SwapChain chain, int* length)
{
    auto found = chains.find(chain);
    if (found == chains.end() || length == nullptr)
        return kErrorInvalidParameter;
    *length = int(found->second.textures.size());
    return kSuccess;
}

Result FakeRuntime::GetTextureSwapChainCurrentIndex(Session, SwapChain chain, int* index)
{
    auto found = chains.find(chain);
    if (found == chains.end() || index == nullptr)
        return kErrorInvalidParameter;
    *index = found->second.current;
    return kSuccess;
}

Result FakeRuntime::GetTextureSwapChainBufferGL(Session, SwapChain chain, int index, uint32_t* texture)
{
    auto found = chains.find(chain);
    if (found == chains.end() || texture == nullptr || index < 0 || index >= int(found->second.textures.size()))
        return kErrorInvalidParameter;
    *texture = found->second.textures[size_t(index)];
    return kSuccess;
}

Result FakeRuntime::CommitTextureSwapChain(Session, SwapChain chain)
{
    auto found = chains.find(chain);
    if (found == chains.end())
        return kErrorInvalidParameter;
    Chain& c = found->second;
    c.lastCommitted = c.textures[size_t(c.current)];
    c.current = (c.current + 1) % int(c.textures.size());
    ++c.commits;
    return kSuccess;
}

void FakeRuntime::DestroyTextureSwapChain(Session, SwapChain chain)
{
    auto found = chains.find(chain);
    if (found == chains.end())
        return;
    glDeleteTextures(GLsizei(found->second.textures.size()), found->second.textures.data());
    chains.erase(found);
}

Result FakeRuntime::CreateMirrorTextureWithOptionsGL(Session, const MirrorTextureDesc* desc, MirrorTexture* mirror)
{
    if (mirror != nullptr)
        *mirror = nullptr;
    if (failMirror || desc == nullptr || mirror == nullptr || desc->width <= 0 || desc->height <= 0)
        return kErrorInvalidParameter;
    mirrorsCreated.push_back(*desc);
    Mirror created;
    created.desc = *desc;
    glGenTextures(1, &created.texture);
    glBindTexture(GL_TEXTURE_2D, created.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, desc->width, desc->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    *mirror = reinterpret_cast<MirrorTexture>(m_nextHandle++);
    mirrors[*mirror] = created;
    return kSuccess;
}

Result FakeRuntime::GetMirrorTextureBufferGL(Session, MirrorTexture mirror, uint32_t* texture)
{
    auto found = mirrors.find(mirror);
    if (found == mirrors.end() || texture == nullptr)
        return kErrorInvalidParameter;
    *texture = found->second.texture;
    return kSuccess;
}

void FakeRuntime::DestroyMirrorTexture(Session, MirrorTexture mirror)
{
    auto found = mirrors.find(mirror);
    if (found == mirrors.end())
        return;
    glDeleteTextures(1, &found->second.texture);
    mirrors.erase(found);
    ++mirrorsDestroyed;
}

Result FakeRuntime::SubmitFrame(Session, int64_t, const ViewScaleDesc* viewScale, const LayerHeader* const* layers,
                                unsigned layerCount)
{
    submitTimes.push_back(clock);
    if (viewScale != nullptr)
        submittedViewScales.push_back(*viewScale);
    for (unsigned i = 0; layers != nullptr && i < layerCount; ++i)
        if (layers[i] != nullptr && layers[i]->type == LayerEyeFovType)
            submittedLayers.push_back(*reinterpret_cast<const LayerEyeFov*>(layers[i]));
    return kSuccess;
}

Result FakeRuntime::SetControllerVibration(Session, ControllerType controller, float frequency, float amplitude)
{
    vibrations.push_back({controller, frequency, amplitude});
    return kSuccess;
}
} // namespace Ovr
