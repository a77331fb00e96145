// libFuzzer entry point for the model file reader: any file must become a scene
// tree or an empty root, without reading out of bounds, looping or allocating
// beyond what the file's own bytes account for.
#include "FuzzSupport.h"

#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqscene/ModelLoader.h"
#include "tqframework/tqscene/SceneNode.h"

#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TQ::FileSystem::AddResourcesSearchPath((ZvFuzz::Scratch() / "resources").string());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZvFuzz::WriteFile(ZvFuzz::Scratch() / "resources" / "fuzz.bdae", ZvFuzz::Bytes(data, size));
    for (const bool releaseCpuData : {false, true})
    {
        ModelLoader loader;
        std::unique_ptr<SceneNode> root(loader.Load("fuzz.bdae", releaseCpuData));
    }
    return 0;
}
