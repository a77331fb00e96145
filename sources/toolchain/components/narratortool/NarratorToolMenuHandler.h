#pragma once

#include "toolchain/ToolMenuHandler.h"

#include <boost/filesystem/path.hpp>

#include <memory>
#include <string>

// The narrator's page in a hand: the narration library's folders and recordings
// and the presentations as rows of a scrolling list, the selection the tool's
// logic plays, and the buttons to record, play, stop, trim, restore, export to
// video, delete, go back a folder, filter by the opened projects and set the
// narration volume. Each frame it follows the narration player's state. Frame
// thread only.
class NarratorToolMenuHandler : public ToolMenuHandler
{
public:
    static constexpr const char* kMenuFile = "NarratorToolMenu.xml";
    static constexpr const char* kRowFile = "NarratorToolButtonTemplate.xml";
    static constexpr const char* kRootFolder = "narration";
    static constexpr float kRowSpacing = 85.0f;
    static constexpr float kSnapInterval = 75.0f;

    explicit NarratorToolMenuHandler(Tool* tool);
    ~NarratorToolMenuHandler() override;

    GUIElement* LoadMenu() override;
    GUIElement* ReloadMenu() override;
    void OnGUIAction(const TQ::BasicEvents::GUIAction& event) override;
    void Update(float seconds) override;

    std::string GetSelectedName() const { return m_selectedName; }
    bool IsSelectedPresentation() const { return m_isPresentationSelected; }
    void ClearSelection() { m_selectedName.clear(); }

    bool GetListDirty() const { return m_listDirty; }
    const boost::filesystem::path& GetCurrentFolder() const { return m_currentFolder; }
    // The delete prompt's answer.
    void DeleteRecording();

private:
    GUIElement* Find(const char* name) const;
    void RefreshRecordingList();
    void UpdatePlaybackButtons(bool active, bool playing);
    void UpdateCaptureButton(bool active);
    void UpdateDeleteButton(bool active);
    void UpdateTrimButton(bool active);
    void SetStateDescription(const char* caption);
    void ShowVolume(float volume);
    void ShowBackButton(bool shown);
    void ScrollToTop();
    void TakeMenusDirty();
    std::string RecordingName() const;

    std::unique_ptr<GUIElement> m_buttonTemplate;
    std::string m_selectedName;
    bool m_listDirty = false;
    bool m_hadProject = false;
    bool m_filterOpenedProjects = false;
    bool m_narrationFolderOpen = true;
    bool m_presentationFolderOpen = true;
    bool m_isPresentationSelected = false;
    boost::filesystem::path m_currentFolder{kRootFolder};
    int m_previousState = 0;
    // The prompt answers run as later jobs; one that comes after the handler has
    // gone does nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
