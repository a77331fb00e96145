#pragma once

#include "support/gl/FullCoreGLTest.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqtexture/TextureManager.h"

namespace ZvTest
{
// A full Core whose menus find their documents and textures where the application's
// start-up points them before it builds Core.
class FullCoreMenusGLTest : public FullCoreGLTest
{
protected:
    void SetUp() override
    {
        FullCoreGLTest::SetUp();
        GUILoader::GetInstance().SetSearchPath("Menus/");
        TextureManager::GetInstance().SetSearchPath("Textures/");
    }
    void TearDown() override
    {
        GUILoader::GetInstance().SetSearchPath("");
        TextureManager::GetInstance().SetSearchPath("");
        FullCoreGLTest::TearDown();
    }
};
} // namespace ZvTest
