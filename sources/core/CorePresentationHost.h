#pragma once

#include "presentations/player/PresentationHost.h"

class Core;
class CoreNarrationHost;

// The presentation player's way to Core's managers. What it shares with the
// narration player (capture, the open projects, the account) is answered by the
// narration player's host. The slides and Core's current preview answer the slide
// calls, the podium its mode.
class CorePresentationHost : public IPresentationHost
{
public:
    CorePresentationHost(Core& core, CoreNarrationHost& narration) : m_core(core), m_narration(narration) {}

    std::vector<std::string> GetPresentationFileNames() const override;
    std::string GetPresentationKey() const override;

    bool PlayNarration(const std::string& name, TQ::FileHandle stream) override;
    int GetNarrationState() const override;
    void StopNarration() override;

    void RunLearningModule(const LearningModule& module) override;
    bool IsLearningModuleRunning() const override;
    void StopLearningModule() override;
    LearningModule GetCurrentLearningModule() const override;

    std::string GetLibraryProjectName(const std::string& hash) const override;
    std::string GetCurrentProjectName() const override;
    std::string GetAttachedProjectName() const override;

    void ShowWarning(const std::string& text, int milliseconds) override;
    int GetBuildNumber() const override;

    void StopKeyFrameSequence() override;
    bool IsKeyFrameCapturing() const override;
    void EndVideoCapture() override;
    void StartVideoCapture(const std::string& base, int width, int height) override;

    // Core's current preview, and the supplemental file manager.
    void MarkPreviewDirty() override;
    void SetDisplayImage(const std::string& path) override;
    void SetSlideIndex(int index) override;

    // Levelled in front of the user.
    void ResetVirtualDisplayPosition() override;
    // The podium shows the presentation's strip, which reloads when next shown.
    void SetPodiumPresentationMode() override;

    bool IsLoggedIn() const override;
    bool GetAutoBindSteamVR() const override;
    std::string GetAdminID() const override;
    // The cloud storage's user id and upload queue.
    std::string GetUserID() const override;
    void AddUploadTask(const std::string& localFile, const std::string& key) override;

private:
    Core& m_core;
    CoreNarrationHost& m_narration;
};
