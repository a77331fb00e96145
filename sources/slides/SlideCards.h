#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"

#include <boost/filesystem/path.hpp>

#include <string>

struct CardRecord;

// Saved views shown as slides. A damaged card file is read as no card, with one log
// line: the slides run per frame and on pool workers, where nothing may be thrown.
namespace SlideCards
{
// The card of a ".zvc" file at a library path of the program-data folder.
bool ReadLibraryCard(const std::string& libraryPath, CardRecord& card);
// The card held by a file a presentation carries.
bool ReadCarriedCard(const TQ::FileHandle& file, CardRecord& card);
// The picture text of a card decoded and written over the program-data file of that
// name; empty, with a log line, when the card holds no picture.
boost::filesystem::path WritePicture(const std::string& base64Picture, const std::string& fileName);
} // namespace SlideCards
