#include "tqframework/crashdump/CrashDump.h"

#include "configsettings/ConfigManager.h"
#include "platform/crashhandler/CrashClock.h"
#include "platform/crashhandler/CrashHandler.h"
#include "platform/crashhandler/SignalSafeText.h"
#include "platform/messagebox/MessageBoxProvider.h"
#include "tqframework/XorScramble.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/profiler/ProfilerLog.h"

#include <chrono>
#include <cstring>

namespace
{
using TQ::Platform::SignalSafeText;

constexpr size_t kMaxKeyLength = 256;
constexpr size_t kPathCapacity = 4096;
// How long a crash waits for the log's lock before it gives up on the log.
constexpr std::chrono::milliseconds kCrashLogPatience{1000};
constexpr std::chrono::milliseconds kLogPatience{10000};

const char* const kCrashCaption = "Something went wrong...";
const char* const kCrashIntro = "Zovista encountered an error and is about to close.";

static_assert(std::char_traits<char>::length(CrashDump::kDefaultLogKey) == 64, "the log key has 64 characters");

// Process-wide, written while the engine initialises and read by the crash handling.
struct CrashState
{
    std::string folder;
    std::string buildNumber;
    std::string buildDescription;
    std::function<void()> postMortem;
    char logKey[kMaxKeyLength + 1] = {};
    SignalSafeText<kPathCapacity> baseName;
};

CrashState& State()
{
    // Never destroyed: a crash may come while static objects are torn down.
    static CrashState* s_state = [] {
        auto* state = new CrashState();
        std::strcpy(state->logKey, CrashDump::kDefaultLogKey);
        return state;
    }();
    return *s_state;
}

// "<folder>/YYYY-MM-DD-(hh-mm)-<build>-<description>" from the clock of this moment,
// followed by the extension. False when the name does not fit.
bool FormatFileName(const char* extension, SignalSafeText<kPathCapacity>& path)
{
    CrashState& state = State();
    const TQ::Platform::LocalTime now = TQ::Platform::CurrentLocalTime();
    SignalSafeText<kPathCapacity>& base = state.baseName;
    base.Clear();
    base.Append(state.folder.c_str()).Append("/");
    base.AppendUnsigned(static_cast<uint64_t>(now.year), 4).Append("-");
    base.AppendUnsigned(static_cast<uint64_t>(now.month), 2).Append("-");
    base.AppendUnsigned(static_cast<uint64_t>(now.day), 2).Append("-(");
    base.AppendUnsigned(static_cast<uint64_t>(now.hour), 2).Append("-");
    base.AppendUnsigned(static_cast<uint64_t>(now.minute), 2).Append(")-");
    base.Append(state.buildNumber.c_str()).Append("-").Append(state.buildDescription.c_str());
    path.Clear();
    path.Append(base.Text()).Append(extension);
    return !base.Overflowed() && !path.Overflowed();
}

enum class LogDumpResult
{
    Written,
    NotWritten,
    LogUnavailable,
};

// Copies the log into memory outside the heap, scrambles it and writes it.
LogDumpResult WriteLogDump(std::chrono::milliseconds patience)
{
    CrashState& state = State();
    // Without a folder the name would start at the root folder: write nothing.
    if (state.folder.empty())
        return LogDumpResult::NotWritten;
    SignalSafeText<kPathCapacity> path;
    if (!FormatFileName(".txt", path))
        return LogDumpResult::NotWritten;

    void* copy = nullptr;
    size_t length = 0;
    bool copied = false;
    const bool available = ProfilerLog::Instance().ReadTextIfAvailable(
        [&](const char* text, size_t textLength) {
            copy = TQ::Platform::AllocateCrashBuffer(textLength);
            if (copy || textLength == 0)
            {
                if (textLength > 0)
                    std::memcpy(copy, text, textLength);
                length = textLength;
                copied = true;
            }
        },
        patience);
    if (!available)
        return LogDumpResult::LogUnavailable;
    if (!copied)
        return LogDumpResult::NotWritten;

    XorScramble(copy, length, state.logKey);
    const bool written = TQ::Platform::WriteWholeFile(path.Text(), copy, length);
    TQ::Platform::FreeCrashBuffer(copy, length);
    return written ? LogDumpResult::Written : LogDumpResult::NotWritten;
}

void ShowCrashMessage(bool saved, bool logUsable)
{
    SignalSafeText<1024> text;
    text.Append(kCrashIntro);
    if (saved)
    {
        text.Append("\n\nWe have saved debugging information for this crash into a file:\n\n");
        text.Append(State().baseName.Text());
        text.Append("\n\nPlease send us that file, along with a detailed description of what you did before the "
                    "crash occurred.\n\nHaving this information will help us make Zovista better. Thanks!");
    }

    // The default box logs its text; with the log's lock held by the crashed code
    // that would never return, so the text goes to the standard error instead.
    if (!logUsable)
    {
        TQ::Platform::WriteToStandardError(kCrashCaption);
        TQ::Platform::WriteToStandardError("\n");
        TQ::Platform::WriteToStandardError(text.Text());
        TQ::Platform::WriteToStandardError("\n");
        return;
    }
    TQ::Platform::MessageBoxRequest request;
    request.caption = kCrashCaption;
    request.text = text.Text();
    request.buttons = TQ::Platform::MessageBoxButtons::Ok;
    request.icon = TQ::Platform::MessageBoxIcon::Error;
    TQ::Platform::ShowMessageBox(request);
}

void HandleCrash(const TQ::Platform::CrashInfo& info)
{
    CrashState& state = State();
    bool saved = false;
    LogDumpResult log = LogDumpResult::NotWritten;
    if (!state.folder.empty())
    {
        SignalSafeText<kPathCapacity> path;
        SignalSafeText<512> build;
        build.Append(state.buildNumber.c_str()).Append(" ").Append(state.buildDescription.c_str());
        if (FormatFileName(".dmp", path) && TQ::Platform::CreateFolder(state.folder.c_str()))
            saved = TQ::Platform::WriteCrashReport(path.Text(), info, build.Text());
        log = WriteLogDump(kCrashLogPatience);
        saved = saved || log == LogDumpResult::Written;
    }

    bool logUsable = log != LogDumpResult::LogUnavailable;
    if (logUsable && log != LogDumpResult::Written)
        logUsable = ProfilerLog::Instance().ReadTextIfAvailable([](const char*, size_t) {}, kCrashLogPatience);
    ShowCrashMessage(saved, logUsable);

    if (state.postMortem)
        state.postMortem();
}

void Uninstall(void*)
{
    TQ::Platform::UninstallCrashHandlers();
}
} // namespace

CrashDump::CrashDump()
{
    TQ::Platform::RefreshLocalTimeOffset();
    TQ::Platform::InstallCrashHandlers(&HandleCrash);
    m_installation = std::shared_ptr<void>(nullptr, &Uninstall);
}

void CrashDump::AddPostMortem(std::function<void()> action)
{
    State().postMortem = std::move(action);
}

void CrashDump::SetPathForSavingCrashDumps(const std::string& folder)
{
    State().folder = folder;
    // Made now, with its parents (a fresh profile has none of them), while making it is
    // still safe; a crash makes it again only when it has gone since.
    if (!folder.empty() && !TQ::Platform::CreateFolder(folder.c_str()))
        LogMessage(LogWarning, "The folder for crash dumps %s could not be made", folder.c_str());
}

void CrashDump::SetBuildNumber(const std::string& buildNumber, const std::string& buildDescription)
{
    State().buildNumber = buildNumber;
    State().buildDescription = buildDescription;
}

void CrashDump::DumpLog()
{
    TQ::Platform::RefreshLocalTimeOffset();
    switch (WriteLogDump(kLogPatience))
    {
    case LogDumpResult::Written:
        break;
    case LogDumpResult::LogUnavailable:
        LogMessage(LogWarning, "The log stayed locked; no log dump was written");
        break;
    case LogDumpResult::NotWritten:
        if (State().folder.empty())
            LogMessage(LogWarning, "No folder for crash dumps is set; no log dump was written");
        else
            LogMessage(LogWarning, "Could not write the log dump \"%s.txt\"", State().baseName.Text());
        break;
    }
}

void CrashDump::LoadLogKeyFromSettings()
{
    const std::string key = ConfigManager::GetStringVariable(kLogKeySetting);
    if (key.empty() || key.size() > kMaxKeyLength)
    {
        LogMessage(LogWarning, "The setting \"%s\" must hold 1 to %zu characters; the log key stays as it was",
                   kLogKeySetting, kMaxKeyLength);
        return;
    }
    std::memcpy(State().logKey, key.c_str(), key.size() + 1);
}
