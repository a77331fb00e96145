#pragma once

#include "support/ResourceLists.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"

namespace ZvTest
{
// Lets the shader cache read the programs of the source tree's assets folder (added
// to the resource search list unless it is there) and forgets the program the last
// test left current, since the GL fixture unbinds programs behind the shader layer's
// back.
inline void UseAssetShaders(const char* assets)
{
    EnsureResourcesSearchPath(assets);
    ShaderCache::GetInstance().SetFolder("shaders/");
    TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
}
} // namespace ZvTest
