#pragma once

#include "datalibraries/RecordList.h"

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

namespace DataLibraries
{
// What the Python and the teleprompter script libraries share: a folder of script
// files named after their scripts, the user's order of the scripts in a record file
// beside them, and the flag that tells readers of the list to fetch it again.
// Instantiated for the two script records in ScriptCatalogue.cpp.
template <class Record>
class ScriptCatalogue
{
public:
    ScriptCatalogue(const std::string& folder, const std::string& recordFile, std::string extension)
        : m_list(folder, recordFile), m_extension(std::move(extension))
    {
    }

    RecordList<Record>& List() { return m_list; }
    const RecordList<Record>& List() const { return m_list; }
    const std::string& GetFolder() const { return m_list.File().GetFolder(); }

    bool IsDirty() const { return m_isDirty; }
    void SetDirty(bool dirty) { m_isDirty = dirty; }
    bool Has(const std::string& name) const { return m_list.Find(name) >= 0; }

    // Rebuilds the list from the record file or, when the folder has none, from the
    // folder's script files, which then become the record file. Nothing escapes: a
    // damaged record file leaves the list empty, and a list that cannot be saved is
    // kept in memory; each is logged.
    void Reload();
    // The names in list order.
    std::vector<boost::filesystem::path> GetNames() const;
    // Deletes the script's file (a file that will not go is no obstacle) and its
    // first record, then saves.
    void Remove(const std::string& name);
    // One place towards the end (step +1) or the front (step -1), saved and read back.
    void Move(const std::string& name, int step);
    // The script's file relative to the program-data folder; false for a name that is
    // not a plain file name.
    bool ScriptFile(const std::string& name, boost::filesystem::path& file) const;

private:
    RecordList<Record> m_list;
    std::string m_extension;
    bool m_isDirty = false;
};
} // namespace DataLibraries
