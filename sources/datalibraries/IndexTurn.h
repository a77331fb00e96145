#pragma once

#include <string>

namespace DataLibraries
{
// A library's turn at its index in the program-data folder, held while the object
// lives: programs that share the folder (conversions, engines, scripts) read the
// index, change it and write it back one at a time, so that none writes over a change
// another has just made. The turn is the lock file named after the index with ".lock"
// in place of its extension ("ZovistaProjectsLibrary.lock"). A process that holds it
// already (another library object, a save inside a reload) has it again at once; its
// other threads wait. A turn that cannot be had within a minute is logged with the
// library's label, and the work goes on without it.
class IndexTurn
{
public:
    IndexTurn(const std::string& indexName, const char* label);
    ~IndexTurn();
    IndexTurn(const IndexTurn&) = delete;
    IndexTurn& operator=(const IndexTurn&) = delete;

private:
    std::string m_indexName;
};
} // namespace DataLibraries
