#pragma once

// A presentation player on a scripted application, with the program-data, documents
// and videos folders in a fresh temporary folder. Presentations are written as the
// engine's own serialiser writes them; their narration items hold whole narration
// files as the narration library writes them.

#include "hostcallback/HostCallback.h"
#include "datalibraries/LibraryFolderFixture.h"
#include "learningmodules/IExercise.h"
#include "learningmodules/LearningModule.h"
#include "narration/NarrationFile.h"
#include "narration/NarrationFileSerialisation.h"
#include "narration/RecordedStreamBuilder.h"
#include "presentations/PresentationFile.h"
#include "presentations/PresentationSerialisation.h"
#include "presentations/player/PresentationHost.h"
#include "presentations/player/PresentationManager.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironmentVariable.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"

#include <boost/filesystem/operations.hpp>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace PresentationTest
{
inline constexpr PresentationFile::PresentationItemType N = PresentationFile::NarrationItem;
inline constexpr PresentationFile::PresentationItemType L = PresentationFile::LearningModuleItem;

// Every call that changes something is written to the log, in order.
class ScriptedHost : public IPresentationHost
{
public:
    std::vector<std::string> GetPresentationFileNames() const override { return fileNames; }
    std::string GetPresentationKey() const override { return key; }

    bool PlayNarration(const std::string& name, TQ::FileHandle stream) override
    {
        log.push_back("narration " + name);
        streams.push_back(stream);
        if (!narrationStarts)
            return false;
        narrationState = 2;
        return true;
    }
    int GetNarrationState() const override { return narrationState; }
    void StopNarration() override
    {
        log.push_back("stop narration");
        narrationState = 0;
    }

    void RunLearningModule(const LearningModule& module) override
    {
        log.push_back("module " + module.GetName());
        moduleRunning = true;
    }
    bool IsLearningModuleRunning() const override { return moduleRunning; }
    void StopLearningModule() override
    {
        log.push_back("stop module");
        moduleRunning = false;
    }
    LearningModule GetCurrentLearningModule() const override { return currentModule; }

    std::string GetLibraryProjectName(const std::string& hash) const override
    {
        for (const auto& [knownHash, name] : libraryProjects)
            if (knownHash == hash)
                return name;
        return {};
    }
    std::string GetCurrentProjectName() const override { return currentProject; }
    std::string GetAttachedProjectName() const override { return attachedProject; }

    void ShowWarning(const std::string& text, int milliseconds) override
    {
        warnings.push_back(text);
        warningMilliseconds = milliseconds;
    }
    int GetBuildNumber() const override { return buildNumber; }

    void StopKeyFrameSequence() override { log.push_back("stop key frames"); }
    bool IsKeyFrameCapturing() const override { return capturing; }
    void EndVideoCapture() override
    {
        log.push_back("end video");
        capturing = false;
    }
    void StartVideoCapture(const std::string& base, int width, int height) override
    {
        videoBase = base;
        videoSize = {width, height};
    }

    void ResetVirtualDisplayPosition() override { log.push_back("reset display"); }
    void SetDisplayImage(const std::string& path) override { log.push_back("display image '" + path + "'"); }
    void SetSlideIndex(int index) override { log.push_back("slide " + std::to_string(index)); }

    bool IsLoggedIn() const override { return loggedIn; }
    bool GetAutoBindSteamVR() const override { return autoBind; }
    std::string GetUserID() const override { return "user7"; }
    std::string GetAdminID() const override { return adminId; }
    void AddUploadTask(const std::string& localFile, const std::string& key) override
    {
        uploads.emplace_back(localFile, key);
    }

    std::vector<std::string> fileNames;
    std::string key;
    bool narrationStarts = true;
    int narrationState = 0;
    std::vector<TQ::FileHandle> streams;
    bool moduleRunning = false;
    LearningModule currentModule;
    std::vector<std::pair<std::string, std::string>> libraryProjects;
    std::string currentProject;
    std::string attachedProject;
    std::vector<std::string> warnings;
    int warningMilliseconds = 0;
    int buildNumber = 0;
    bool capturing = false;
    std::string videoBase;
    std::pair<int, int> videoSize{0, 0};
    bool loggedIn = false;
    bool autoBind = false;
    std::string adminId;
    std::vector<std::pair<std::string, std::string>> uploads;
    std::vector<std::string> log;
};

class CountingCallback : public IHostCallback
{
public:
    void PerformVoidCallback() override { ++calls; }
    void PerformVoidCallbackStringArg(const char*) override {}
    int calls = 0;
};

// An exercise whose outcome the test sets.
class ScoredExercise : public IExercise
{
public:
    ScoredExercise(std::string explanation, bool completed, float seconds) : IExercise(1)
    {
        m_results.explanation = std::move(explanation);
        m_results.elapsedTimeSeconds = seconds;
        m_results.selectedAnswer = "B";
        m_results.correctAnswer = "C";
        m_results.earnedPoints = completed ? 2 : 0;
        m_results.possiblePoints = 2;
        m_completed = completed;
    }
    void Init(IExerciseHost*) override {}
    bool GetIsFailable() const override { return true; }
};

// Little-endian state records and the entries of a recorded stream.
using NarrationTest::Records;
using NarrationTest::Stream;

inline TQ::FileHandle MemoryHandle(const std::vector<char>& bytes = {})
{
    TQ::FileHandle handle(std::make_shared<TQ::MemoryFileAppenable>(), boost::filesystem::path());
    if (!bytes.empty())
        handle.Write(bytes.data(), bytes.size());
    handle.Seek(0);
    return handle;
}

// A narration item holding a whole narration file with the stream (one empty entry
// when none is given).
inline PresentationFile::Narration NarrationItem(const std::string& name, int seconds = 10,
                                                 const Stream& stream = Stream().Entry(0.0, Records()))
{
    NarrationFile file;
    file.header.formatVersion = 1;
    file.narration.narrationDurationSeconds = seconds;
    file.narration.recording = MemoryHandle(stream.bytes);
    TQ::FileHandle zvn = MemoryHandle();
    TQSerialisation::SerialiseNarrationFile(zvn, file);
    zvn.Seek(0);

    PresentationFile::Narration item;
    item.narrationName = name;
    item.narrationDurationSeconds = seconds;
    item.narrationRecording = zvn;
    return item;
}

// A layout-3 presentation of the order, with narrations "N0", "N1", ... and modules
// "M0", "M1", ... as the order needs them.
inline PresentationFile Ordered(const std::string& title,
                                const std::vector<PresentationFile::PresentationItemType>& order)
{
    PresentationFile presentation;
    presentation.header.formatVersion = 3;
    presentation.header.title = title;
    presentation.presentationOrder = order;
    for (const PresentationFile::PresentationItemType type : order)
    {
        if (type == PresentationFile::NarrationItem)
            presentation.narrations.push_back(NarrationItem("N" + std::to_string(presentation.narrations.size())));
        else
            presentation.learningModules.emplace_back("M" + std::to_string(presentation.learningModules.size()));
    }
    return presentation;
}

class PlayerTest : public ZvTest::LibraryFolderTest
{
protected:
    void SetUp() override
    {
        ZvTest::LibraryFolderTest::SetUp();
        m_documents.emplace("XDG_DOCUMENTS_DIR", (m_dir / "documents").string());
        m_videos.emplace("XDG_VIDEOS_DIR", (m_dir / "videos").string());
        manager.SetPlayPresentationCallback(&played);
        manager.SetStopPresentationCallback(&stopped);
        manager.SetUpdateHighlightedNarrationCallback(&highlighted);
    }
    void TearDown() override
    {
        m_documents.reset();
        m_videos.reset();
        ZvTest::LibraryFolderTest::TearDown();
    }

    // Writes presentation/<name>.zvp in the program-data folder and lists it.
    boost::filesystem::path Install(const std::string& name, const PresentationFile& presentation)
    {
        const boost::filesystem::path path = ProgramData() / "presentation" / (name + ".zvp");
        boost::filesystem::create_directories(path.parent_path());
        TQ::FileHandle file = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_WRITE, TQ::Location::WorkingDir);
        TQSerialisation::WritePresentation(file, presentation);
        file.Close();
        host.fileNames.push_back(name + ".zvp");
        return path;
    }

    boost::filesystem::path Documents() const { return m_dir / "documents" / "Zovista"; }
    boost::filesystem::path Videos() const { return m_dir / "videos" / "Zovista"; }

    std::vector<boost::filesystem::path> ResultFiles() const
    {
        std::vector<boost::filesystem::path> files;
        if (boost::filesystem::is_directory(Documents()))
            for (const auto& entry : boost::filesystem::directory_iterator(Documents()))
                files.push_back(entry.path());
        return files;
    }

    // Lets the current item end and the player move on.
    void EndCurrentItem()
    {
        host.narrationState = 0;
        host.moduleRunning = false;
        manager.Update(0.016f);
    }

    ZvTest::LogCapture capture;
    ScriptedHost host;
    PresentationManager manager{host};
    CountingCallback played;
    CountingCallback stopped;
    CountingCallback highlighted;

private:
    std::optional<ZvTest::ScopedEnvironmentVariable> m_documents;
    std::optional<ZvTest::ScopedEnvironmentVariable> m_videos;
};
} // namespace PresentationTest
