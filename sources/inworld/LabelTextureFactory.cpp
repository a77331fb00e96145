#include "inworld/LabelTextureFactory.h"

#include "tqframework/OffscreenPassState.h"
#include "tqframework/Texture.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <epoxy/gl.h>
#include <glm/common.hpp>

namespace
{
constexpr int kTargetEdge = 128;
// Largest label edge; bigger requests are clamped, so a bad measure cannot ask the
// driver for a huge texture.
constexpr int kMaxEdge = 4096;
constexpr int32_t kCentred = TextEngine::HCENTER | TextEngine::VCENTER;
} // namespace

LabelTextureFactory::LabelTextureFactory() = default;

LabelTextureFactory::~LabelTextureFactory() = default;

void LabelTextureFactory::Init()
{
    m_target = std::make_unique<FBO>();
    m_target->Init(kTargetEdge, kTargetEdge, false, false, true, false);
}

std::shared_ptr<TQ::Texture> LabelTextureFactory::GetLabelTexture(const std::string& text,
                                                                  const glm::vec4& textColour,
                                                                  const glm::vec4& background, int32_t fontStyle,
                                                                  glm::ivec2& size, bool flag)
{
    if (const auto found = m_cache.find(text); found != m_cache.end())
    {
        size = glm::ivec2(int(found->second->GetWidth()), int(found->second->GetHeight()));
        return found->second;
    }

    size = glm::clamp(size, glm::ivec2(1), glm::ivec2(kMaxEdge));
    std::shared_ptr<TQ::Texture> texture = RenderLabel(text, textColour, background, fontStyle, size, flag);
    m_created.push_back(m_cache.emplace(text, texture).first);
    if (m_created.size() > kCapacity)
    {
        m_cache.erase(m_created.front());
        m_created.pop_front();
    }
    return texture;
}

std::shared_ptr<TQ::Texture> LabelTextureFactory::RenderLabel(const std::string& text, const glm::vec4& textColour,
                                                              const glm::vec4& background, int32_t fontStyle,
                                                              const glm::ivec2& size, bool flag)
{
    if (!m_target)
        Init();

    std::shared_ptr<TQ::Texture> texture = TQ::Texture::Create();
    texture->Bind(0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    texture->Unbind();
    texture->SetSize(uint32_t(size.x), uint32_t(size.y));

    // A label may be made in the middle of a frame's pass: the pass's target,
    // viewport, clear colour and tests are given back as they were.
    const TQ::OffscreenPassState kept;
    m_target->SetColorTexture(texture);
    m_target->Bind();
    // GL clamps the clear colour: callers that pass 0..255 get opaque colours.
    const glm::vec4 clear = glm::clamp(background, glm::vec4(0.0f), glm::vec4(1.0f));
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, size.x, size.y);

    TextEngine& engine = TextEngine::GetInstance();
    if (engine.IsInitialised())
    {
        engine.SetDPI(72, 72);
        engine.SetViewportSize(size);
        engine.AddText(text, glm::ivec4(textColour), fontStyle, glm::vec2(float(size.x / 2), float(size.y / 2)),
                       kCentred, flag);
        engine.Flush();
    }
    else
    {
        LogMessage(LogWarning, "Label \"%s\" has no text: the text engine has no fonts", text.c_str());
    }
    m_target->Unbind();
    return texture;
}
