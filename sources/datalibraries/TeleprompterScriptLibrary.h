#pragma once

#include "datalibraries/ScriptCatalogue.h"
#include "datalibraries/ScriptRecords.h"

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

// The texts that the in-world teleprompter scrolls, in the order the user chose: one
// file per script in the program-data folder "scripts", the order in
// "ScriptRecords.bin" beside them. A script file holds one serialised string (a
// 32-bit byte count, then the text's bytes). Every change is saved at once.
class TeleprompterScriptLibrary
{
public:
    TeleprompterScriptLibrary();

    // The list from the record file or, without one, from the folder's ".txt" files.
    void ReloadLibrary();
    // Writes the script's file and lists the script. False, with nothing written,
    // for a name that is listed already, a missing text or a name that cannot be a
    // file name.
    bool CreateScript(const std::string& name, const char* text);
    // The text in the script's file, listed or not. Throws when the file is missing or
    // shorter than its byte count says.
    std::string GetScript(const std::string& name) const;
    // Rewrites the file of a listed script.
    void ReplaceScriptText(const std::string& name, const char* text);
    // Renames the first record of the old name and its file; the record keeps its place
    // and its path.
    void RenameScript(const std::string& oldName, const std::string& newName);
    // Deletes the script's file and its first record.
    void RemoveScript(const std::string& name);
    bool HasScript(const std::string& name) const;
    std::vector<boost::filesystem::path> GetScriptNames() const;
    // One place towards the end of the list.
    void IncreasePosition(const std::string& name);
    // One place towards the front of the list.
    void DecreasePosition(const std::string& name);
    // Set by every change of the list; the teleprompter clears it once it has fetched
    // the names again.
    bool GetIsDirty() const;
    void SetIsDirty(bool dirty);

private:
    DataLibraries::ScriptCatalogue<TeleprompterScriptRecord> m_scripts;
};
