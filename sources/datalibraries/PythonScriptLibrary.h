#pragma once

#include "datalibraries/ScriptCatalogue.h"
#include "datalibraries/ScriptRecords.h"

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

// The user's Python scripts in the order the user chose: one file per script in the
// program-data folder "pythonScripts", the order in "PythonScriptRecords.bin" beside
// them. Every change is saved at once. Running a script is not its business.
class PythonScriptLibrary
{
public:
    PythonScriptLibrary();

    // The list from the record file or, without one, from the folder's ".py" files.
    void ReloadLibrary();
    // Appends the script, even under a name that is listed already, and saves. False,
    // with nothing changed, for a name that cannot be a file name.
    bool AddScript(const std::string& name, const std::string& path);
    // Deletes the script's file and its first record.
    void RemoveScript(const std::string& name);
    bool HasScript(const std::string& name) const;
    std::vector<boost::filesystem::path> GetScriptNames() const;
    // One place towards the end of the list.
    void IncreasePosition(const std::string& name);
    // One place towards the front of the list.
    void DecreasePosition(const std::string& name);
    // Set by every change of the list; cleared only by its reader.
    bool GetIsDirty() const;
    void SetIsDirty(bool dirty);

private:
    DataLibraries::ScriptCatalogue<PythonScriptRecord> m_scripts;
};
