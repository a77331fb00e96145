#include "datalibraries/VolumeLibrary.h"
#include "menustates/mainmenu/MainMenuList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using Kind = MainMenuItemKind;

std::vector<std::string> SortedNames(std::vector<MainMenuListItem> items, bool descending)
{
    std::stable_sort(items.begin(), items.end(), [descending](const MainMenuListItem& a, const MainMenuListItem& b) {
        return CompareListItems(descending, a, b);
    });
    std::vector<std::string> names;
    for (const MainMenuListItem& item : items)
        names.push_back(item.name);
    return names;
}

TEST(MainMenuListTest, FoldersComeFirstThenNamesWithoutRegardToCase)
{
    const std::vector<MainMenuListItem> items = {
        {Kind::DenseProject, "beta", "", false},
        {Kind::SparseProject, "Alpha", "", false},
        {Kind::DenseProject, "10x", "", false},
        {Kind::SyncedFolder, "zeta", "", false},
    };
    EXPECT_EQ(SortedNames(items, false), (std::vector<std::string>{"zeta", "10x", "Alpha", "beta"}));
    EXPECT_EQ(SortedNames(items, true), (std::vector<std::string>{"zeta", "beta", "Alpha", "10x"}));

    // Plain and synced folders sort together; a proper prefix comes first.
    const std::vector<MainMenuListItem> folders = {
        {Kind::Folder, "Bb", "", false}, {Kind::SyncedFolder, "b", "", false}, {Kind::Folder, "a", "", false}};
    EXPECT_EQ(SortedNames(folders, false), (std::vector<std::string>{"a", "b", "Bb"}));
}

TEST(MainMenuListTest, ExhibitKeywordsSplitAtCommaRunsAndMatchCaseSensitively)
{
    const struct
    {
        const char* setting;
        std::vector<std::string> keywords;
        std::vector<bool> matches; // for the notes "Brain scan", "mouse", ""
    } cases[] = {
        {"", {""}, {true, true, true}},
        {",,,", {"", ""}, {true, true, true}},
        {"Brain", {"Brain"}, {true, false, false}},
        {"brain", {"brain"}, {false, false, false}},
        {"Brain,,mouse", {"Brain", "mouse"}, {true, true, false}},
        {" mouse", {" mouse"}, {false, false, false}},
    };
    const std::vector<std::string> notes = {"Brain scan", "mouse", ""};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.setting);
        const std::vector<std::string> keywords = SplitExhibitKeywords(c.setting);
        EXPECT_EQ(keywords, c.keywords);
        for (size_t i = 0; i < notes.size(); ++i)
            EXPECT_EQ(MatchesExhibitKeywords(notes[i], keywords), c.matches[i]) << notes[i];
    }
    EXPECT_FALSE(MatchesExhibitKeywords("anything", {}));
}

TEST(MainMenuListTest, GridSpreadsWholeColumnsOverFourFifthsOfTheWidth)
{
    const MainMenuGrid grid = ComputeMainMenuGrid(1000.0f);
    EXPECT_EQ(grid.columns, 3);
    EXPECT_FLOAT_EQ(grid.step, 299.75f);
    EXPECT_FLOAT_EQ(ComputeMainMenuGrid(1002.5f).step, 200.5f) << "five columns fill the width exactly";
    // One column (usable width below 401 points) steps by the tile pitch.
    for (const float width : {500.0f, 300.0f, 0.0f, -5.0f, NAN, INFINITY})
    {
        const MainMenuGrid one = ComputeMainMenuGrid(width);
        EXPECT_EQ(one.columns, 1) << width;
        EXPECT_TRUE(std::isfinite(one.step)) << width;
        EXPECT_FLOAT_EQ(one.step, MainMenuGrid::kTilePitch) << width;
    }
    EXPECT_EQ(ComputeMainMenuGrid(501.25f).columns, 2);
}

TEST(MainMenuListTest, LetterKeysAndTheKeyALetterScrollsTo)
{
    const struct
    {
        const char* name;
        const char* key; // null: no key
    } keys[] = {{"alpha", "A"}, {"Zeta", "Z"},           {"7days", "#"},
                {"_raw", "_"},  {"\xc3\xa9t\xc3\xa9", nullptr}, {"", nullptr}};
    for (const auto& k : keys)
    {
        const std::optional<std::string> key = LetterKey(k.name);
        if (k.key)
            EXPECT_EQ(key, std::optional<std::string>(k.key)) << k.name;
        else
            EXPECT_FALSE(key) << k.name;
    }

    const std::map<std::string, float> positions = {{"^", 0.0f}, {"A", 0.0f}, {"B", 85.0f}, {"N", 170.0f}};
    const struct
    {
        const char* letter;
        const char* target; // null: the top
    } jumps[] = {{"B", "B"}, {"M", "N"}, {"C", "N"}, {"#", nullptr}, {"^", "^"}};
    for (const auto& j : jumps)
    {
        const std::optional<std::string> target = FindLetterTarget(positions, j.letter);
        if (j.target)
            EXPECT_EQ(target, std::optional<std::string>(j.target)) << j.letter;
        else
            EXPECT_FALSE(target) << j.letter;
    }
    // With no later letter the top key "^" follows the letters.
    EXPECT_EQ(FindLetterTarget({{"^", 0.0f}, {"A", 0.0f}, {"B", 85.0f}}, "M"), std::optional<std::string>("^"));
    // After "^" nothing follows: the key furthest down.
    EXPECT_EQ(FindLetterTarget({{"^", 0.0f}, {"A", 0.0f}, {"B", 85.0f}}, "`"), std::optional<std::string>("B"));
}

TEST(MainMenuListTest, HighlightFollowsTheScrollPosition)
{
    // Ascending: folders at the top (no key), then A at 170, B at 255 and C at 340.
    // "^" sorts after the letters, so it is chosen above the first letter and within
    // the last group.
    const std::map<std::string, float> ascending = {{"^", 0.0f}, {"A", 170.0f}, {"B", 255.0f}, {"C", 340.0f}};
    const struct
    {
        float g;
        const char* letter;
    } cases[] = {{0.0f, "^"}, {169.0f, "A"}, {200.0f, "A"}, {260.0f, "B"}, {400.0f, "^"}};
    for (const auto& c : cases)
        EXPECT_EQ(FindHighlightedLetter(ascending, c.g, false), std::optional<std::string>(c.letter)) << c.g;
    // Descending: B's tiles first, then A's.
    const std::map<std::string, float> descending = {{"^", 0.0f}, {"A", 85.0f}, {"B", 0.0f}};
    EXPECT_EQ(FindHighlightedLetter(descending, 50.0f, true), std::optional<std::string>("B"));
    EXPECT_EQ(FindHighlightedLetter(descending, 90.0f, true), std::optional<std::string>("^"));
    // An underscore key may be the one chosen; it has no button to light.
    EXPECT_EQ(FindHighlightedLetter({{"^", 0.0f}, {"A", 0.0f}, {"_", 85.0f}}, 100.0f, false),
              std::optional<std::string>("_"));
    EXPECT_FALSE(FindHighlightedLetter({}, 0.0f, false));
}

TEST(MainMenuListTest, LibraryListShowsTheFolderItIsInAndTheKeywordMatches)
{
    VolumeLibrary library;
    for (const char* folder : {"A", "A/B", "C"})
        library.AddFolder(folder, false, false);
    library.AddFolder("A/S", true, false);
    auto put = [&library](const char* name, const char* displayPath, const char* notes, bool sparse, bool isSigned) {
        VolumeLibrary::LibraryEntry entry;
        entry.name = name;
        entry.path = std::string("/data/") + name + ".zvg";
        entry.displayPath = displayPath;
        entry.notes = notes;
        entry.type = sparse ? VolumeLibrary::LibraryEntry::SPARSE : VolumeLibrary::LibraryEntry::DENSE;
        entry.isSigned = isSigned ? VolumeLibrary::LibraryEntry::SIGNED : VolumeLibrary::LibraryEntry::UNKNOWN;
        library.PutEntry(entry, "", false);
    };
    put("top", "", "exhibit", false, false);
    put("inA", "A", "", true, true);
    put("inB", "A/B", "exhibit", false, false);

    auto names = [](const std::vector<MainMenuListItem>& items) {
        std::vector<std::string> result;
        for (const MainMenuListItem& item : items)
            result.push_back(item.name + ":" + std::to_string(int(item.kind)) + (item.locked ? ":locked" : ""));
        return result;
    };
    MainMenuListFilter filter;
    EXPECT_EQ(names(CollectLibraryItems(library, filter)), (std::vector<std::string>{"A:4", "C:4", "top:1"}));
    filter.currentFolder = "A";
    EXPECT_EQ(names(CollectLibraryItems(library, filter)), (std::vector<std::string>{"B:4", "S:5", "inA:2:locked"}));
    // Exhibit mode filters projects only.
    filter.exhibitMode = true;
    filter.keywords = {"exhibit"};
    EXPECT_EQ(names(CollectLibraryItems(library, filter)), (std::vector<std::string>{"B:4", "S:5"}));
    filter.currentFolder = "";
    EXPECT_EQ(names(CollectLibraryItems(library, filter)), (std::vector<std::string>{"A:4", "C:4", "top:1"}));
}
} // namespace
