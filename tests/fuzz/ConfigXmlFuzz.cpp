// libFuzzer entry point for the configuration documents ("config.xml" and the
// defaults and constants beside it): any document must merge into a store or
// change nothing, and a store must write itself out and read that back, without
// reading out of bounds, looping or allocating beyond what the document holds.
#include "FuzzSupport.h"

#include "configsettings/VariableConfigurations.h"
#include "tqframework/tqfilesystem/MemoryFile.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto document = [&] {
        return TQ::FileHandle(std::make_shared<TQ::MemoryFile>(reinterpret_cast<const char*>(data), size),
                              "config.xml");
    };
    VariableConfigurations store;
    store.LoadFromXml(document());
    store.ResetVariableFrom(document(), "maxLevel");

    auto written = std::make_shared<TQ::MemoryFileAppenable>();
    const TQ::FileHandle out(written, "config.tmp");
    if (store.SaveToXml(out))
    {
        VariableConfigurations again;
        again.LoadFromXml(TQ::FileHandle(std::make_shared<TQ::MemoryFile>(written->GetPointer(), out.GetSize()),
                                         "config.xml"));
    }
    return 0;
}
