#include "presentations/player/PresentationManager.h"

#include "presentations/player/NarrationItemStream.h"
#include "presentations/player/PresentationHost.h"
#include "startup/StateProcessorRegister.h"
#include "statesync/WorldState.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

namespace
{
// The dynamic slots of the shared project names.
constexpr int kOpenedProjectSlot = 0;
constexpr int kAttachedProjectSlot = 1;
// The text that stands for "no project" in the shared project names.
const std::string kNoProject = "\n";
// The opening of a narration: its entries up to the first one at 0.1 s or later
// (the single-precision 0.1, as recordings compare it).
constexpr double kOpeningSeconds = static_cast<double>(0.1f);

// Applies the stream's opening entries to the world state. An id without a
// processor leaves no way to find the next record: the rest of that entry goes.
void ApplyOpening(TQ::FileHandle stream, StateSync::WorldState& state)
{
    std::vector<char> bytes;
    while (stream.GetRemaining() > 0)
    {
        double time = 0.0;
        int32_t size = 0;
        TQSerialisation::ReadDouble(stream, time);
        TQSerialisation::ReadInt(stream, size);
        if (size < 0 || static_cast<size_t>(size) > stream.GetRemaining())
            throw std::runtime_error("an entry of " + std::to_string(size) + " bytes runs past the recording's end");
        bytes.resize(static_cast<size_t>(size));
        if (size > 0 && !stream.Read(bytes.data(), bytes.size()))
            throw std::runtime_error("an entry could not be read");
        TQ::FileHandle entry(std::make_shared<TQ::MemoryFileNoCopy>(bytes.data(), bytes.size()),
                             boost::filesystem::path());
        while (entry.Tell() < entry.GetSize())
            if (!StateProcessorRegister::TryProcessState(&state, entry, false))
                break;
        if (time >= kOpeningSeconds)
            break;
    }
}

std::string SharedName(const StateSync::WorldState& state, int slot)
{
    std::string name;
    state.m_dynamicState.GetEntry(slot, name);
    return name;
}

// A recorded name asks for no other project than the open one; "no project" is
// recorded as kNoProject and open as the empty name.
bool Matches(const std::string& recorded, const std::string& open)
{
    return recorded == open || (open.empty() && recorded == kNoProject);
}
} // namespace

bool PresentationManager::WillNarrationChangeProjects()
{
    const auto& narrations = m_currentPresentation.narrations;
    if (m_narrationIndex < 0 || static_cast<size_t>(m_narrationIndex) >= narrations.size())
        return false;
    const PresentationFile::Narration& narration = narrations[static_cast<size_t>(m_narrationIndex)];
    const TQ::FileHandle stream = ReadNarrationItemStream(narration);
    if (!stream.Valid())
        return false;
    StateSync::WorldState state;
    try
    {
        ApplyOpening(stream, state);
    }
    catch (const std::exception& error)
    {
        // What was applied before the damage still names the projects.
        LogMessage(LogWarning, "The opening of the narration \"%s\" is damaged: %s", narration.narrationName.c_str(),
                   error.what());
        ZVLOG_LOCATION();
    }
    return !Matches(SharedName(state, kOpenedProjectSlot), m_host.GetCurrentProjectName()) ||
           !Matches(SharedName(state, kAttachedProjectSlot), m_host.GetAttachedProjectName());
}
