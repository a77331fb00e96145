#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"

#include <cstdint>
#include <string>
#include <vector>

// One recorded narration as it is kept in a ".zvn" file: who wrote it, what it
// needs (projects and supplemental files), how long it runs, the recorded stream of
// time-stamped state records and a small preview picture.
//
// The two streams are handles: a copy of the record shares them with its source
// (one file object, one position). A moved-from record has empty lists and null
// handles.
struct NarrationFile
{
    // Naturally aligned: the file form comes from the serialiser alone, and a packed
    // build number could not be bound to a reference safely.
    struct NarrationFileHeader
    {
        // Layout version: 1 for a new file; a rewritten file keeps what it was read with.
        uint16_t formatVersion = 0;
        // Build of the program that first wrote the file; kept on rewrites.
        uint32_t minBuildNumber = 0;
    };

    struct Narration
    {
        Narration();

        int32_t narrationDurationSeconds = 0;
        // Entries of (time in seconds as a double, 32-bit byte length n, n bytes of
        // state records), in recording order.
        TQ::FileHandle recording;
    };

    NarrationFile();

    // A handle on a new, empty growable memory file with an empty path: what a new
    // record's streams start as.
    static TQ::FileHandle NewStream();

    NarrationFileHeader header;
    std::vector<std::string> projectNames;
    std::vector<std::string> supplementaryFilePaths;
    Narration narration;
    // One raster in its record form.
    TQ::FileHandle preview;
};
