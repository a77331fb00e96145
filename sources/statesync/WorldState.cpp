#include "statesync/WorldState.h"

#include "statesync/GlobalState.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"

#include <memory>
#include <vector>

namespace StateSync
{
namespace
{
TQ::FileHandle NewMemoryFile(const char* bytes, size_t n)
{
    TQ::FileHandle file(std::make_shared<TQ::MemoryFileAppenable>(), {});
    file.Write(bytes, n);
    file.Seek(0);
    return file;
}
} // namespace

WorldState::WorldState()
{
    Initialise();
}

void WorldState::Initialise()
{
    const GlobalState defaults = MakeDefaultGlobalState();
    m_globalState = NewMemoryFile(reinterpret_cast<const char*>(&defaults), sizeof(defaults));
    const std::vector<char> silence(kUserAudioRecordSize, 0);
    m_userAudio = NewMemoryFile(silence.data(), silence.size());
    m_dynamicState = DynamicStateBlock();
    m_supplementalImageName.clear();
    m_supplementalImage = TQ::FileHandle();
    m_hasChanged = false;
}
} // namespace StateSync
