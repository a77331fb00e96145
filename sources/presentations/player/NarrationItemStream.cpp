#include "presentations/player/NarrationItemStream.h"

#include "narration/NarrationFile.h"
#include "narration/NarrationFileSerialisation.h"
#include "tqframework/logging/Logging.h"

#include <exception>

TQ::FileHandle ReadNarrationItemStream(const PresentationFile::Narration& narration)
{
    TQ::FileHandle recording = narration.narrationRecording;
    if (!recording.Valid())
        return TQ::FileHandle();
    NarrationFile file;
    try
    {
        recording.Seek(0);
        TQSerialisation::DeserialiseNarrationFile(recording, file);
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "The narration \"%s\" of the presentation cannot be read: %s",
                   narration.narrationName.c_str(), error.what());
        ZVLOG_LOCATION();
        recording.Seek(0);
        return TQ::FileHandle();
    }
    recording.Seek(0);
    TQ::FileHandle stream = file.narration.recording;
    if (stream.Valid())
        stream.Seek(0);
    return stream;
}
