#pragma once

#include "LibraryFolderFixture.h"

#include "configsettings/ConfigManager.h"
#include "datalibraries/SupplementalLibrary.h"
#include "support/JsonText.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <json/json.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ZvTest
{
using IndexList = std::vector<std::pair<std::string, int>>;

// A program-data folder with a "supplemental" tree, and the configured active
// folder reset to the library's root.
class SupplementalFolderTest : public LibraryFolderTest
{
protected:
    void SetUp() override
    {
        LibraryFolderTest::SetUp();
        ConfigManager::SetVariableChangedCallback(nullptr);
        ConfigManager::SetStringVariable(SupplementalLibrary::kActiveFolderSetting, "");
    }

    boost::filesystem::path Index() const { return ProgramData() / SupplementalLibrary::kIndexName; }
    boost::filesystem::path OnDisk(const std::string& libraryPath) const { return ProgramData() / libraryPath; }

    // Files get a line of text; a name ending in "/" is a folder.
    void Place(const std::vector<std::string>& libraryPaths) const
    {
        for (const std::string& path : libraryPaths)
        {
            if (!path.empty() && path.back() == '/')
                boost::filesystem::create_directories(OnDisk(path));
            else
                WriteText(OnDisk(path), "slide " + path);
        }
    }

    // An index file holding exactly these entries.
    void WriteIndex(const IndexList& entries) const
    {
        Json::Value root(Json::arrayValue);
        for (const auto& [path, index] : entries)
        {
            Json::Value element;
            element["index"] = index;
            element["path"] = path;
            root.append(element);
        }
        WriteText(Index(), root.toStyledString());
    }

    // The names of a library folder in the order the file system lists them.
    std::vector<std::string> Listing(const std::string& libraryFolder) const
    {
        std::vector<std::string> names;
        TQ::FileSystem::GetFileList((OnDisk(libraryFolder) / "*").string(), names);
        return names;
    }

    static std::map<std::string, int> Indexes(const SupplementalLibrary& library)
    {
        std::map<std::string, int> indexes;
        for (const auto& [path, index] : library.GetIndexMap())
            indexes[path.generic_string()] = index;
        return indexes;
    }

    static std::vector<std::string> Texts(const std::vector<boost::filesystem::path>& paths)
    {
        std::vector<std::string> texts;
        for (const boost::filesystem::path& path : paths)
            texts.push_back(path.generic_string());
        return texts;
    }
};
} // namespace ZvTest
