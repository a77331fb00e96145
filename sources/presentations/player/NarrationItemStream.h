#pragma once

#include "presentations/PresentationFile.h"

// A narration item keeps a whole narration file; the narration player plays only
// the recorded stream inside it. The stream is a copy that starts at its first
// entry; the item's own handle is left at 0. An invalid handle when the item's file
// cannot be read, which is logged.
TQ::FileHandle ReadNarrationItemStream(const PresentationFile::Narration& narration);
