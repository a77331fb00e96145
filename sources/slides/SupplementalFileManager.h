#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <memory>
#include <string>

class ISlidesHost;
struct CardRecord;

// Puts one slide of the supplemental library on the room's TV: a PNG picture or the
// picture kept in a ".zvc" card. It keeps the current position in the active slide
// folder and follows the session: while connected a chosen slide is sent, and what
// the shared world state names is shown on every member; while a narration plays
// the recorded name is shown; while a presentation plays its carried pictures are.
// Frame thread, but for the pictures prepared for sending on pool workers.
class SupplementalFileManager
{
public:
    // Scratch files of the program-data folder, overwritten on each use.
    static constexpr const char* kSharedPictureFile = "_supplementalImage.png";
    static constexpr const char* kCardPictureFile = "_zvcThumbnail.png";
    // A card picture is sent to the session at this size, its aspect not kept.
    static constexpr int kSentCardWidth = 640;
    static constexpr int kSentCardHeight = 360;

    explicit SupplementalFileManager(ISlidesHost& host);
    ~SupplementalFileManager();
    SupplementalFileManager(const SupplementalFileManager&) = delete;
    SupplementalFileManager& operator=(const SupplementalFileManager&) = delete;

    // Shows (while connected: sends) the slide at a library path; the empty path
    // clears the TV. A path whose file does not exist changes nothing.
    void SetDisplayImage(const std::string& path);
    // Makes that entry of the active list current and shows it; the list's length
    // (or any negative index) means no slide, an index past it the first slide.
    void SetSlideIndex(int32_t index);
    // Restores the saved view of the card at a library path.
    void LaunchZVC(const std::string& path);
    // Once a frame: follows the shared image, and starts afresh after the active
    // folder changed.
    void Update();

    std::string GetDisplayImageName() const { return m_displayImageName; }
    int32_t GetSlideIndex() const { return m_slideIndex; }

private:
    void DisplayPicture(const std::string& path);
    void ShowPicture(const std::string& name);
    void ShowCardPicture(const std::string& name);
    // The world state's picture bytes, written out; empty when it holds none.
    boost::filesystem::path TakeSharedPicture();
    // Frames the picture of a PNG file on the TV; false when it does not decode.
    bool ShowFile(const boost::filesystem::path& absolutePath);
    // Tells a recording session which slide is on show.
    void RecordShown(const std::string& name);
    void ClearDisplay();
    void SendPicture(const std::string& path);
    void SendCardPicture(const std::string& path);
    int32_t GetActiveCount() const;

    ISlidesHost& m_host;
    std::string m_sharedImageName;
    std::string m_displayImageName;
    int32_t m_slideIndex = 0;
    // Pool work finishing after the manager has gone finds this expired.
    std::shared_ptr<int> m_alive;
};
