#include "menustates/mainmenu/MainMenuList.h"

#include "datalibraries/VolumeLibrary.h"

#include <boost/filesystem/path.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace
{
std::string UpperCased(const std::string& text)
{
    std::string upper = text;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// Byte order with the bytes taken as unsigned, a proper prefix first.
bool BytesBefore(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}
} // namespace

std::vector<std::string> SplitExhibitKeywords(const std::string& setting)
{
    std::vector<std::string> keywords(1);
    bool afterComma = false;
    for (char c : setting)
    {
        if (c == ',')
        {
            if (!afterComma)
                keywords.emplace_back();
            afterComma = true;
            continue;
        }
        afterComma = false;
        keywords.back() += c;
    }
    return keywords;
}

bool MatchesExhibitKeywords(const std::string& notes, const std::vector<std::string>& keywords)
{
    return std::any_of(keywords.begin(), keywords.end(),
                       [&notes](const std::string& keyword) { return notes.find(keyword) != std::string::npos; });
}

bool CompareListItems(bool descending, const MainMenuListItem& a, const MainMenuListItem& b)
{
    if (a.IsFolder() != b.IsFolder())
        return a.IsFolder();
    const std::string left = UpperCased(a.name);
    const std::string right = UpperCased(b.name);
    return descending ? BytesBefore(right, left) : BytesBefore(left, right);
}

std::optional<std::string> LetterKey(const std::string& name)
{
    if (name.empty())
        return std::nullopt;
    const auto first = static_cast<unsigned char>(name[0]);
    if (std::isdigit(first))
        return std::string("#");
    if (first < 128)
        return std::string(1, static_cast<char>(std::toupper(first)));
    return std::nullopt;
}

std::vector<MainMenuListItem> CollectLibraryItems(const VolumeLibrary& library, const MainMenuListFilter& filter)
{
    namespace fs = boost::filesystem;
    const fs::path current(filter.currentFolder);
    std::vector<MainMenuListItem> items;
    for (const bool synced : {false, true})
        for (const std::string& folder : library.GetFolders(synced))
        {
            const fs::path path(folder);
            if (path.parent_path() != current)
                continue;
            items.push_back({synced ? MainMenuItemKind::SyncedFolder : MainMenuItemKind::Folder,
                             path.filename().string(), folder, false});
        }
    for (const VolumeLibrary::LibraryEntry& entry : library.GetLibraryEntries())
    {
        if (filter.exhibitMode && !MatchesExhibitKeywords(entry.notes, filter.keywords))
            continue;
        if (entry.displayPath != filter.currentFolder)
            continue;
        items.push_back({entry.type == VolumeLibrary::LibraryEntry::SPARSE ? MainMenuItemKind::SparseProject
                                                                           : MainMenuItemKind::DenseProject,
                         entry.name, entry.path, entry.isSigned == VolumeLibrary::LibraryEntry::SIGNED});
    }
    return items;
}

MainMenuGrid ComputeMainMenuGrid(float displayWidthPoints)
{
    MainMenuGrid grid;
    const float usable = 0.8f * displayWidthPoints;
    if (!std::isfinite(usable) || usable < 2.0f * MainMenuGrid::kTilePitch)
        return grid;
    grid.columns = static_cast<int>(std::floor(usable / MainMenuGrid::kTilePitch));
    const auto columns = static_cast<float>(grid.columns);
    grid.step = (usable - MainMenuGrid::kTilePitch * columns) / (columns - 1.0f) + MainMenuGrid::kTilePitch;
    return grid;
}

std::optional<std::string> FindLetterTarget(const std::map<std::string, float>& positions, const std::string& key)
{
    if (positions.count(key))
        return key;
    if (key.empty() || key == "^" || key == "#" || positions.empty())
        return std::nullopt;
    const auto first = static_cast<unsigned char>(key[0]);
    for (const auto& [name, position] : positions)
        if (!name.empty() && static_cast<unsigned char>(name[0]) > first)
            return name;
    const auto lowest = std::max_element(positions.begin(), positions.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
    return lowest->first;
}

std::optional<std::string> FindHighlightedLetter(const std::map<std::string, float>& positions, float g,
                                                 bool descending)
{
    if (positions.empty())
        return std::nullopt;
    for (auto q = positions.begin(); std::next(q) != positions.end(); ++q)
    {
        const auto n = std::next(q);
        const float top = q->second - 1.0f;
        const float next = n->second - 1.0f;
        if (!descending && top <= g && g <= next)
            return q->first;
        if (descending && next <= g && g <= top)
            return n->first;
    }
    return positions.rbegin()->first;
}
