#pragma once

#include "learningmodules/LearningModule.h"
#include "tqframework/tqfilesystem/FileHandle.h"

#include <string>
#include <vector>

// What the presentation player asks of the application: the presentation and volume
// libraries, the narration player, the learning-module runner, the open projects,
// the head-up display, video capture, the floating display, the podium and its
// preview, the supplemental files and the cloud upload. Every operation has a
// neutral answer, so that an application without the manager behind it (and a
// test) implements only what it has.
class IPresentationHost
{
public:
    virtual ~IPresentationHost() = default;

    // The presentation library: its entries' file names in library order, and the
    // key of scrambled presentations (empty while none is set).
    virtual std::vector<std::string> GetPresentationFileNames() const { return {}; }
    virtual std::string GetPresentationKey() const { return {}; }

    // The narration player: plays one narration item's recorded stream; its state,
    // 0 while idle; stops it.
    virtual bool PlayNarration(const std::string& /*name*/, TQ::FileHandle /*stream*/) { return false; }
    virtual int GetNarrationState() const { return 0; }
    virtual void StopNarration() {}

    // The learning-module runner; the module it holds stays after its run.
    virtual void RunLearningModule(const LearningModule& /*module*/) {}
    virtual bool IsLearningModuleRunning() const { return false; }
    virtual void StopLearningModule() {}
    virtual LearningModule GetCurrentLearningModule() const { return {}; }

    // The volume library's name of the project with that hash; empty when it has none.
    virtual std::string GetLibraryProjectName(const std::string& /*hash*/) const { return {}; }
    // Names of the open main and attached projects; empty when none is open.
    virtual std::string GetCurrentProjectName() const { return {}; }
    virtual std::string GetAttachedProjectName() const { return {}; }

    virtual void ShowWarning(const std::string& /*text*/, int /*milliseconds*/) {}
    // The running build; 0 stands for a development build, which plays everything.
    virtual int GetBuildNumber() const { return 0; }

    // Key-frame video capture: stops the key-frame sequence, tells whether a capture
    // runs, ends the running one (its receiver's end time becomes 0), and installs
    // the video receiver for <base>.mp4 at the size and starts capturing.
    virtual void StopKeyFrameSequence() {}
    virtual bool IsKeyFrameCapturing() const { return false; }
    virtual void EndVideoCapture() {}
    virtual void StartVideoCapture(const std::string& /*base*/, int /*width*/, int /*height*/) {}

    // The room: the floating display placed again in front of the user, the podium
    // switched to its presentation mode (waits for Podium), the current preview
    // marked for reloading, the supplemental image shown (empty clears it) and the
    // slide selected (-1 none).
    virtual void ResetVirtualDisplayPosition() {}
    virtual void SetPodiumPresentationMode() {}
    virtual void MarkPreviewDirty() {}
    virtual void SetDisplayImage(const std::string& /*path*/) {}
    virtual void SetSlideIndex(int /*index*/) {}

    // Accounts and cloud storage, for the quiz results: the storage's user id and its
    // upload queue.
    virtual bool IsLoggedIn() const { return false; }
    virtual bool GetAutoBindSteamVR() const { return false; }
    virtual std::string GetUserID() const { return {}; }
    virtual std::string GetAdminID() const { return {}; }
    virtual void AddUploadTask(const std::string& /*localFile*/, const std::string& /*key*/) {}
};
