#include "toolchain/CoreControllerLabelHost.h"

#include "core/Core.h"
#include "keyframes/KeyFrameManager.h"
#include "toolchain/ToolchainServices.h"
#include "tqframework/tqtextengine/ILabelTextureFactory.h"
#include "tqframework/tqvr/IVRDevice.h"
#include "virtualdisplay/VirtualDisplay.h"
#include "vrselector/VRSelector.h"

namespace
{
// The family of the desktop, where no controller has buttons to label.
constexpr int kNoHardware = 5;
} // namespace

GeometryRenderer* CoreControllerLabelHost::GetGeometryRenderer() const
{
    return m_core ? m_core->GetGeometryRenderer() : nullptr;
}

const TQ::VRWorldTransform* CoreControllerLabelHost::GetVRWorldTransform() const
{
    return m_core ? m_core->GetVRWorldTransform() : nullptr;
}

int CoreControllerLabelHost::GetControllerHardwareType() const
{
    const VRSelector* selector = m_core ? m_core->GetVRSelector() : nullptr;
    const TQ::VR::IVRDevicePtr device = selector ? selector->GetVR() : nullptr;
    return device ? int(device->GetControllerHardwareType()) : kNoHardware;
}

bool CoreControllerLabelHost::IsKeyFrameCapturing() const
{
    const KeyFrameManager* keyFrames = m_core ? m_core->GetKeyFrameManager() : nullptr;
    return keyFrames && keyFrames->GetIsCapturing();
}

bool CoreControllerLabelHost::IsExhibitMode() const
{
    return m_exhibit && m_exhibit->GetIsExhibitMode();
}

bool CoreControllerLabelHost::IsViewVisible(int view) const
{
    const VirtualDisplay* display = m_core ? m_core->GetVirtualDisplay() : nullptr;
    return display && display->IsViewVisible(view);
}

glm::mat4 CoreControllerLabelHost::GetRadialTransform(bool right) const
{
    // The display's first controller is the right hand's.
    const VirtualDisplay* display = m_core ? m_core->GetVirtualDisplay() : nullptr;
    return display ? display->GetRadialTransform(right) : glm::mat4(1.0f);
}

std::shared_ptr<TQ::Texture> CoreControllerLabelHost::GetLabelTexture(const std::string& text,
                                                                      const glm::vec4& textColour,
                                                                      const glm::vec4& background, int fontStyle,
                                                                      glm::ivec2 size)
{
    if (!m_textures)
        return nullptr;
    // The factory may write the size of a texture it renders; the label keeps its own.
    return m_textures->GetLabelTexture(text, textColour, background, fontStyle, size, true);
}
