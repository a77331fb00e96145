#pragma once

#include "support/gl/AssetShaders.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqtexture/TextureManager.h"

namespace ZvTest
{
// Lets the menus load their documents, textures and shaders from the source tree's
// assets folder.
inline void UseAssetMenus(const char* assets)
{
    UseAssetShaders(assets);
    TextureManager::GetInstance().SetSearchPath("Textures/");
    GUILoader::GetInstance().SetSearchPath("Menus/");
}
} // namespace ZvTest
