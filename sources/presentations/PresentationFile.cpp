#include "presentations/PresentationFile.h"

#include "narration/NarrationFile.h"

// Every blob of a new record is its own empty growable memory file, never a null
// handle, so that readers can copy into it and accessors can size it.

PresentationFile::SupplementaryFile::SupplementaryFile() : file(NarrationFile::NewStream())
{
}

PresentationFile::Narration::Narration()
    : narrationRecording(NarrationFile::NewStream()), narrationThumbnail(NarrationFile::NewStream())
{
}

PresentationFile::PresentationFile() : preview(NarrationFile::NewStream())
{
}
