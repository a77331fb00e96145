#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class VolumeLibrary;

// What one tile of the main menu stands for. The values are those the menus
// exchange, so they keep their numbers.
enum class MainMenuItemKind : int32_t
{
    DenseProject = 1,
    SparseProject = 2,
    Presentation = 3,
    Folder = 4,
    SyncedFolder = 5,
};

// One entry of the list before its tile is built.
struct MainMenuListItem
{
    MainMenuItemKind kind = MainMenuItemKind::DenseProject;
    // Shown on the tile, given to its button as name and action argument.
    std::string name;
    // Project file, folder path or presentation file name.
    std::string path;
    bool locked = false;

    bool IsFolder() const { return kind == MainMenuItemKind::Folder || kind == MainMenuItemKind::SyncedFolder; }
    bool IsProject() const { return kind == MainMenuItemKind::DenseProject || kind == MainMenuItemKind::SparseProject; }
};

// The exhibit-mode keywords of the setting: split at commas, runs of commas
// counting as one separator, pieces not trimmed. An empty setting gives one empty
// keyword, which matches every project.
std::vector<std::string> SplitExhibitKeywords(const std::string& setting);
// Whether one of the keywords occurs in the notes (case-sensitive).
bool MatchesExhibitKeywords(const std::string& notes, const std::vector<std::string>& keywords);

// Folders first; then names compared byte by byte after upper-casing, A to Z or,
// when descending, Z to A.
bool CompareListItems(bool descending, const MainMenuListItem& a, const MainMenuListItem& b);

// The alphabet key a name is filed under: "#" for a leading digit, the upper-cased
// first character when it is below 128, otherwise none.
std::optional<std::string> LetterKey(const std::string& name);

// The folders and projects the main menu shows in one library folder (given as
// its folder names joined with the platform's separator; empty for the top), in
// library order. In exhibit mode only projects whose notes carry a keyword.
struct MainMenuListFilter
{
    std::string currentFolder;
    bool exhibitMode = false;
    std::vector<std::string> keywords;
};
std::vector<MainMenuListItem> CollectLibraryItems(const VolumeLibrary& library, const MainMenuListFilter& filter);

// The grid of tiles over a display of the given width in points: a usable width of
// 80 percent, as many 200.5-point columns as fit (at least one), and the column
// step that spreads them over the usable width. A single column steps by the tile
// pitch.
struct MainMenuGrid
{
    static constexpr float kTilePitch = 200.5f;
    int columns = 1;
    float step = kTilePitch;
};
MainMenuGrid ComputeMainMenuGrid(float displayWidthPoints);

// The key whose first tile "letter" scrolls to: the key itself when listed;
// otherwise (not "^" or "#") the first later key, or the key furthest down when
// none follows; nothing for "^" and "#" without a listing.
std::optional<std::string> FindLetterTarget(const std::map<std::string, float>& positions, const std::string& key);

// The key to highlight for a list scrolled to position g (points).
std::optional<std::string> FindHighlightedLetter(const std::map<std::string, float>& positions, float g,
                                                 bool descending);
