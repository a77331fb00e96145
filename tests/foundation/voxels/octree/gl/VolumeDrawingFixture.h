#pragma once

#include "configsettings/ConfigManager.h"
#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "support/ResourceLists.h"
#include "support/gl/GLTest.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <epoxy/gl.h>

#include <memory>

namespace ZvTest
{
// What the tests that draw volumes through a driver share: the assets with the
// generated shader variants as resources, the shipped render schemes, a real
// renderer, and settings that keep one small brick drawn exactly.
class VolumeDrawingFixture : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        EnsureResourcesSearchPath(ZV_ASSETS_DIR);
        EnsureResourcesSearchPath(ZV_GENERATED_ASSETS_DIR);
        ShaderCache::GetInstance().SetFolder("shaders/");
        TextureManager::GetInstance().SetSearchPath("Textures/");
        TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
        ConfigManager::SetIntVariable("maxLevel", 0);
        ConfigManager::SetFloatVariable("blockStop", 1000.0f);
        ConfigManager::SetBoolVariable("showSubBoundBoxs", false);
        ConfigManager::SetBoolVariable("interpolateVoxels", false);
        ConfigManager::SetFloatVariable("voxelDistortionCoeff", 1.0f);
        RenderSchemes::SchemeRenders().clear();
        RenderSchemes::OpenSchemeFile("shaders/RenderSchemes.xml");
        m_schemes = std::make_unique<RenderSchemes>();
        m_renderer.Init(100, 100);
    }

    // An eye on the z axis at 4 looking at the origin with y up, 45 degrees wide.
    static void AimDownZ(TQ::Camera& camera)
    {
        camera.SetUp(glm::vec3(0.0f, 1.0f, 0.0f));
        camera.SetPosition(glm::vec3(0.0f, 0.0f, 4.0f));
        camera.LookAt(glm::vec3(0.0f));
        camera.SetPerspective(45.0f, 1.0f);
        camera.SetNearFar(0.1f, 100.0f);
        camera.SetFrustum();
    }

    void TearDown() override
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        RenderSchemes::SchemeRenders().clear();
        TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
        GLTest::TearDown();
    }

    std::unique_ptr<RenderSchemes> m_schemes;
    DenseVoxelRenderer m_renderer;
};
} // namespace ZvTest
