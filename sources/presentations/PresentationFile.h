#pragma once

#include "learningmodules/LearningModule.h"
#include "tqframework/tqfilesystem/FileHandle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Raster;

// One presentation as a ".zvp" file carries it: narrations and learning modules and
// the order in which they play, with the projects and slides they need.
//
// Blobs are handles and exercises shared pointers: a copy of the record shares them
// with its source. A moved-from record has empty lists and texts and null handles.
struct PresentationFile
{
    // The format of a supplementary file.
    enum SupplementaryFileFormat : int32_t
    {
        PNG = 0,
        JPEG = 1,
        PDF = 2,
        ZVC = 3,
        Unknown = 4,
    };

    enum PresentationItemType : int32_t
    {
        NarrationItem = 0,
        LearningModuleItem = 1,
    };

    // Naturally aligned: the file form comes from the serialiser alone.
    struct PresentationFileHeader
    {
        static constexpr uint16_t kEncryptedBit = 0x8000;

        // Bits 0..14 the layout version (1, 2 or 3), bit 15 set when the body is
        // scrambled.
        uint16_t formatVersion = 0;
        // Oldest build that may play the presentation; 0 means any.
        uint32_t minBuildNumber = 0;
        std::string title;
        std::string author;
        // UTC, "%Y-%m-%dT%TZ".
        std::string creationDateString;
        std::string description;

        uint16_t GetVersion() const { return formatVersion & ~kEncryptedBit; }
        bool IsEncrypted() const { return (formatVersion & kEncryptedBit) != 0; }
        void SetEncrypted(bool encrypted)
        {
            formatVersion = encrypted ? (formatVersion | kEncryptedBit) : (formatVersion & ~kEncryptedBit);
        }
    };

    // A project the presentation needs; the hash finds it in the volume library.
    struct NarrationProject
    {
        std::string name;
        std::string hash;
        std::string url;
    };

    struct SupplementaryFile
    {
        SupplementaryFile();

        std::string name;
        int32_t format = PNG;
        TQ::FileHandle file;
    };

    struct Narration
    {
        Narration();

        // The thumbnail decoded, or an empty raster when there is none.
        Raster GetRaster() const;

        std::string narrationName;
        int32_t narrationDurationSeconds = 0;
        // A whole ".zvn" file, byte for byte.
        TQ::FileHandle narrationRecording;
        // One serialised raster, or empty.
        TQ::FileHandle narrationThumbnail;
    };

    // For the host; not stored in the file.
    struct PresentationInfo
    {
        int32_t type = NarrationItem;
        int32_t index = 0;
    };
    struct ExerciseInfo
    {
        int32_t type = 0;
        std::shared_ptr<IExercise> exercise;
    };

    PresentationFile();

    PresentationFileHeader header;
    std::vector<std::string> tags;
    // One serialised raster, or empty.
    TQ::FileHandle preview;
    std::vector<NarrationProject> projects;
    std::vector<SupplementaryFile> files;
    std::vector<Narration> narrations;
    LearningModuleList learningModules;
    // The k-th NarrationItem is narration k, the k-th LearningModuleItem module k.
    std::vector<PresentationItemType> presentationOrder;
};
