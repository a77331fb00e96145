#include "avatarmanager/AvatarTestModels.h"

#include "avatarmanager/AvatarGpu.h"
#include "avatarmanager/AvatarHost.h"
#include "avatarmanager/AvatarManager.h"
#include "avatarmanager/AvatarModelFile.h"
#include "statesync/WorldState.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempDir.h"
#include "support/gl/AssetShaders.h"
#include "support/gl/GLTest.h"
#include "tqframework/profiler/FrameStatistics.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqshader/Shader.h"

#include <boost/filesystem/operations.hpp>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
using ZvTest::Rgba;

class NoSession : public IAvatarHost
{
public:
    int GetUserId() const override { return 0; }
    uint32_t GetClientSlots() const override { return 0; }
    int GetNarrationState() const override { return 0; }
    const StateSync::WorldState* GetWorldState() const override { return &state; }
    StateSync::WorldState state;
};

tinygltf::Model Loaded(const tinygltf::Model& written)
{
    tinygltf::Model model;
    std::string warning;
    std::string error;
    EXPECT_TRUE(AvatarModelFile::LoadFromMemory(AvatarTest::GlbBytes(written), model, warning, error)) << error;
    std::string why;
    EXPECT_TRUE(AvatarModelFile::IsDrawable(model, why)) << why;
    return model;
}

// The model's red texture, lit: red, and nothing else.
bool IsRed(uint32_t pixel)
{
    return (pixel & 0xFFu) > 200u && (pixel & 0xFFFF00u) == 0u;
}

// The glasses' green texture, drawn over the head.
bool IsGreen(uint32_t pixel)
{
    return ((pixel >> 8) & 0xFFu) > 200u && (pixel & 0xFF00FFu) == 0u;
}

// The head transform that puts the model's origin at the centre of the view: the
// drawing steps down 0.648 to the neck and turns the model half round about y.
glm::mat4 CentredHead()
{
    return glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.648f, 0.0f));
}

class AvatarGpuTest : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ZvTest::UseAssetShaders(ZV_ASSETS_DIR);
        glViewport(0, 0, kWindowSize, kWindowSize);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
    }

    // Draw calls of one draw of the model.
    int DrawCalls(AvatarGpu& gpu, const std::string& key, const tinygltf::Model& model,
                  const AvatarGpu::DrawState& state = {})
    {
        FrameStatistics::GetInstance().Update(0.0f);
        gpu.Draw(key, model, state);
        FrameStatistics::GetInstance().Update(0.0f);
        return FrameStatistics::GetInstance().GetLastDrawCalls();
    }
};

TEST_F(AvatarGpuTest, UploadDensifiesSparseTargetsAndTagsTheMorphLayout)
{
    AvatarGpu gpu;
    ASSERT_NE(gpu.GetProgram(), nullptr);
    EXPECT_GE(gpu.GetAttributeLocation("POSITION"), 0);
    EXPECT_GE(gpu.GetAttributeLocation("TARGET_3"), 0);

    tinygltf::Model model = Loaded(AvatarTest::AvatarModel());
    const size_t views = model.bufferViews.size();
    gpu.Upload("avatar", model);
    EXPECT_EQ(AvatarGpu::GetMorphLayout(model), "2.0");

    // The sparse target got the first index past the views, and its buffer holds
    // zeros but for the one displaced vertex.
    const tinygltf::Accessor& sparse = model.accessors.back();
    ASSERT_EQ(sparse.bufferView, int(views));
    const GLuint buffer = gpu.GetBuffer("avatar", sparse.bufferView);
    ASSERT_NE(buffer, 0u);
    float values[12] = {};
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(values), values);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (int v = 0; v < 4; ++v)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(values[v * 3 + c], v == AvatarTest::kSparseVertex ? AvatarTest::kSparseDisplacement[c] : 0.0f)
                << "vertex " << v << " component " << c;

    // The textures hold their images' pixels.
    ASSERT_EQ(gpu.GetTextures("avatar").size(), 2u);
    uint8_t pixels[16] = {};
    glBindTexture(GL_TEXTURE_2D, gpu.GetTextures("avatar")[0]);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 0);

    // Any other target count is the older layout.
    for (const int targets : {0, 3})
    {
        AvatarTest::AvatarModelOptions options;
        options.targets = targets;
        tinygltf::Model other = Loaded(AvatarTest::AvatarModel(options));
        gpu.Upload("other", other);
        EXPECT_EQ(AvatarGpu::GetMorphLayout(other), "1.8") << targets;
    }
}

TEST_F(AvatarGpuTest, DrawsTheModelAtTheHeadWithoutHandsAndOneBlendedMesh)
{
    AvatarGpu gpu;
    tinygltf::Model model = Loaded(AvatarTest::AvatarModel());
    gpu.Upload("avatar", model);
    AvatarGpu::DrawState state;
    state.headTransform = CentredHead();
    state.eyePosition = glm::vec3(0.0f, 0.0f, 1.0f);
    // Head and glasses; the hands are never drawn, and the blended glasses come last.
    EXPECT_EQ(DrawCalls(gpu, "avatar", model, state), 2);
    EXPECT_TRUE(IsGreen(ReadPixel(kWindowSize / 2, kWindowSize / 2)));
    EXPECT_EQ(ReadPixel(2, 2), Rgba(0, 0, 0));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    // The blended glasses come first in node order and are drawn last, over the head.
    AvatarTest::AvatarModelOptions glassesFirst;
    glassesFirst.glassesFirst = true;
    tinygltf::Model deferred = Loaded(AvatarTest::AvatarModel(glassesFirst));
    gpu.Upload("deferred", deferred);
    glClear(GL_COLOR_BUFFER_BIT);
    gpu.Draw("deferred", deferred, state);
    EXPECT_TRUE(IsGreen(ReadPixel(kWindowSize / 2, kWindowSize / 2)));

    // A second blended mesh: only the last in node order is drawn.
    tinygltf::Model twoBlended = model;
    twoBlended.meshes[0].primitives[0].material = 1;
    EXPECT_EQ(DrawCalls(gpu, "avatar", twoBlended, state), 1);

    // A head moved away takes the model with it.
    glClear(GL_COLOR_BUFFER_BIT);
    state.headTransform = glm::translate(CentredHead(), glm::vec3(0.5f, 0.0f, 0.0f));
    gpu.Draw("avatar", model, state);
    EXPECT_EQ(ReadPixel(kWindowSize / 2, kWindowSize / 2), Rgba(0, 0, 0));
    EXPECT_TRUE(IsGreen(ReadPixel(kWindowSize * 3 / 4, kWindowSize / 2)));
}

TEST_F(AvatarGpuTest, ANodeMatrixOverridesItsTranslation)
{
    AvatarGpu gpu;
    AvatarTest::AvatarModelOptions options;
    options.matrixNode = true;
    options.glasses = false;
    tinygltf::Model model = Loaded(AvatarTest::AvatarModel(options));
    gpu.Upload("avatar", model);
    AvatarGpu::DrawState state;
    state.headTransform = CentredHead();
    state.eyePosition = glm::vec3(0.0f, 0.0f, 1.0f);
    gpu.Draw("avatar", model, state);
    EXPECT_TRUE(IsRed(ReadPixel(kWindowSize / 2, kWindowSize / 2)));
}

class AvatarDrawTest : public AvatarGpuTest
{
protected:
    glm::vec4 DrawnMorphWeights(AvatarManager& avatars, float mouth, Avatar::Emotion emotion)
    {
        avatars.Draw(nullptr, -1, CentredHead(), mouth, emotion);
        TQ::Shader* program = avatars.GetGpu()->GetProgram();
        glm::vec4 t(-1.0f);
        glGetUniformfv(program->GetProgramID(), program->GetUniform("u_t").location, &t[0]);
        return t;
    }

    ZvTest::TempDir m_dir;
    ZvTest::ScopedEnvironmentVariable m_home{"HOME", m_dir.Path().string()};
    ZvTest::ScopedEnvironmentVariable m_data{"XDG_DATA_HOME", (m_dir / "data").string()};
    ZvTest::ScriptedMessageBoxes m_boxes;
    NoSession m_host;
};

TEST_F(AvatarDrawTest, TheMouthFollowsTheVoiceAndAngryFacesNeverBlink)
{
    AvatarTest::AvatarModelOptions options;
    options.hands = false;
    options.glasses = false;
    const boost::filesystem::path file =
        TQ::FileSystem::GetAbsolutePath("avatars/avatar.glb", TQ::Location::LocalAppData);
    boost::filesystem::create_directories(file.parent_path());
    std::ofstream(file.string(), std::ios::binary) << AvatarTest::GlbBytes(AvatarTest::AvatarModel(options));

    AvatarManager avatars(m_host, std::make_unique<AvatarGpu>());
    avatars.AddModel(-1);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!avatars.HasUserAvatar(-1) && std::chrono::steady_clock::now() < end)
    {
        avatars.Update(0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(avatars.HasUserAvatar(-1));

    avatars.SetBlinkTimer(-1, 10.0f);
    struct Case
    {
        float mouth;
        Avatar::Emotion emotion;
        glm::vec4 t;
    };
    const Case cases[] = {
        {0.5f, Avatar::Neutral, {2.0f, 0.0f, 0.0f, 0.0f}},
        {0.9f, Avatar::Neutral, {2.0f, 0.0f, 0.0f, 0.0f}},
        {0.25f, Avatar::Neutral, {1.0f, 0.0f, 0.0f, 0.0f}},
        {-0.3f, Avatar::Happy, {0.0f, 0.0f, 0.45f, 0.0f}},
        {0.0f, Avatar::Angry, {0.0f, 0.75f, 0.5f, 0.5f}},
        {0.0f, Avatar::Inactive, {0.0f, 1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawnMorphWeights(avatars, c.mouth, c.emotion), c.t) << c.mouth << " " << int(c.emotion);

    // Mid-blink the eyes of a neutral face close; an angry face keeps its own eyelids.
    avatars.SetBlinkTimer(-1, 0.2f);
    EXPECT_EQ(DrawnMorphWeights(avatars, 0.0f, Avatar::Neutral).y, 1.0f);
    EXPECT_EQ(DrawnMorphWeights(avatars, 0.0f, Avatar::Angry).y, 0.75f);

    // The drawn face is the model's red texture at the centre of the view.
    EXPECT_TRUE(IsRed(ReadPixel(kWindowSize / 2, kWindowSize / 2)));
}
} // namespace
