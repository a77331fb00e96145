#pragma once

#include "geometryrenderer/GeometryRenderer.h"
#include "toolchain/ControllerLabelHost.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/ToolComponent.h"
#include "tqframework/Texture.h"
#include "tqframework/camera/VRWorldTransform.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ZvTest
{
// The labels' surroundings as a test sets them up: a renderer of its own, a world
// transform, the device family, the flags and views, and a texture factory that
// hands out empty textures of the requested size and records each request.
class FakeLabelHost : public IControllerLabelHost
{
public:
    struct Request
    {
        std::string text;
        glm::vec4 textColour;
        glm::vec4 background;
        int fontStyle;
        glm::ivec2 size;
    };

    GeometryRenderer* GetGeometryRenderer() const override { return &renderer; }
    const TQ::VRWorldTransform* GetVRWorldTransform() const override { return &world; }
    int GetControllerHardwareType() const override { return hardware; }
    bool IsKeyFrameCapturing() const override { return capturing; }
    bool IsExhibitMode() const override { return exhibit; }
    bool IsViewVisible(int view) const override { return visibleViews.count(view) != 0; }
    glm::mat4 GetRadialTransform(bool right) const override { return radial[right ? 1 : 0]; }
    std::shared_ptr<TQ::Texture> GetLabelTexture(const std::string& text, const glm::vec4& textColour,
                                                 const glm::vec4& background, int fontStyle,
                                                 glm::ivec2 size) override
    {
        requests.push_back({text, textColour, background, fontStyle, size});
        std::shared_ptr<TQ::Texture> texture = TQ::Texture::Create();
        texture->SetSize(uint32_t(size.x), uint32_t(size.y));
        return texture;
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const Request& request : requests)
            texts.push_back(request.text);
        return texts;
    }

    mutable GeometryRenderer renderer{0};
    TQ::VRWorldTransform world;
    int hardware = 0;
    bool capturing = false;
    bool exhibit = false;
    std::set<int> visibleViews;
    // Left, right.
    glm::mat4 radial[2] = {glm::mat4(1.0f), glm::mat4(1.0f)};
    std::vector<Request> requests;
};

// A radial menu with the texts a test gives it.
class FakeRadialMenu : public ToolComponent, public IRadialMenuTexts
{
public:
    using ToolComponent::ToolComponent;
    std::string GetButtonText(int direction) const override
    {
        const auto found = texts.find(direction);
        return found != texts.end() ? found->second : std::string();
    }

    std::map<int, std::string> texts;
};
} // namespace ZvTest
