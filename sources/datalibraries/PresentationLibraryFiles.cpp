#include "datalibraries/PresentationLibrary.h"

#include "datalibraries/PresentationLibraryPath.h"
#include "datalibraries/PresentationScrambling.h"
#include "datalibraries/PresentationThumbnail.h"
#include "foundation/voxels/raster/RasterSerialisation.h"
#include "presentations/PresentationSerialisation.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>
#include <stdexcept>

// Reading, re-writing and scrambling the presentation files themselves.

namespace
{
namespace fs = boost::filesystem;
using TQ::FileSystem;
using TQ::Location;
using Path = fs::path;
using PresentationScrambling::OpenPlainForm;

enum class Encryption
{
    Done,
    AlreadyEncrypted,
    WriteFailed,
};

// Writes the bytes beside the file and moves them over it, so that a write that
// fails leaves the file as it was. A temporary name taken by something else is
// left alone.
bool ReplaceFileWith(const TQ::FileHandle& bytes, const Path& path, Location::Type location)
{
    const Path temporary = path.string() + ".tmp";
    TQ::FileHandle out = FileSystem::OpenFile(temporary, TQ::IFile::FILE_WRITE, location);
    if (!out.Valid())
        return false;
    const bool written = out.Write(bytes.GetPointerConst(), bytes.GetSize());
    out.Flush();
    out.Close();
    if (written && FileSystem::Rename(temporary, path, location))
        return true;
    FileSystem::Delete(temporary, location);
    return false;
}

// Scrambles the body of a plain presentation in a memory copy and puts the copy in
// the file's place; the open file is closed first. Throws the serialiser's error
// for a header that does not read, and std::runtime_error when the file cannot be
// read whole.
Encryption EncryptOpenFile(TQ::FileHandle& file, const Path& path, Location::Type location, const std::string& key)
{
    TQ::FileHandle copy = PresentationScrambling::CopyToMemory(file);
    file.Close();
    PresentationFile::PresentationFileHeader header;
    TQSerialisation::ReadPresentationHeader(copy, header);
    const size_t bodyStart = copy.Tell();
    copy.Seek(0);
    if (header.IsEncrypted())
        return Encryption::AlreadyEncrypted;
    // Only bit 15 changes: the header keeps its length.
    header.SetEncrypted(true);
    TQSerialisation::WritePresentationHeader(copy, header);
    PresentationScrambling::ScrambleBody(copy, bodyStart, key);
    return ReplaceFileWith(copy, path, location) ? Encryption::Done : Encryption::WriteFailed;
}

// Writes the record beside the file and moves it over the file, so that a write
// that fails leaves the presentation as it was.
void RewritePresentation(const PresentationFile& record, const Path& libraryPath)
{
    const Path temporary = libraryPath.string() + ".tmp";
    try
    {
        TQ::FileHandle out = FileSystem::OpenFile(temporary, TQ::IFile::FILE_WRITE, Location::ProgramData);
        if (!out.Valid())
            throw std::runtime_error(temporary.string() + " cannot be written");
        TQSerialisation::WritePresentation(out, record);
        out.Flush();
        out.Close();
        if (!FileSystem::Rename(temporary, libraryPath, Location::ProgramData))
            throw std::runtime_error(temporary.string() + " did not take the name of the presentation");
    }
    catch (...)
    {
        FileSystem::Delete(temporary, Location::ProgramData);
        throw;
    }
}
} // namespace

PresentationFile PresentationLibrary::GetPresentationFile(const std::string& fileName)
{
    if (!HasFile(fileName))
        return PresentationFile();
    if (!IsPresentationFileName(fileName))
    {
        LogMessage(LogError, "The presentation library lists \"%s\", which names no file of its folder",
                   fileName.c_str());
        ZVLOG_LOCATION();
        return PresentationFile();
    }
    const Path libraryPath = PresentationLibraryPathOf(fileName);
    const TQ::FileHandle file = FileSystem::IsFile(libraryPath, Location::ProgramData)
                                    ? FileSystem::OpenFile(libraryPath, TQ::IFile::FILE_READ, Location::ProgramData)
                                    : TQ::FileHandle();
    if (!file.Valid())
    {
        LogMessage(LogError, "Failed to open selected zvp file");
        ZVLOG_LOCATION();
        return PresentationFile();
    }
    try
    {
        const PresentationScrambling::PlainForm plain = OpenPlainForm(file, m_encryptionKey);
        if (plain.scrambledWithoutKey)
        {
            LogMessage(LogError, "Cannot open encrypted presentation %s without key.", fileName.c_str());
            ZVLOG_LOCATION();
            return PresentationFile();
        }
        PresentationFile record;
        TQSerialisation::ReadPresentation(plain.file, record);
        return record;
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "Failed to open the presentation \"%s\" because its file is corrupt: %s", fileName.c_str(),
                   error.what());
        ZVLOG_LOCATION();
        return PresentationFile();
    }
}

Raster PresentationLibrary::GetThumbnailImage(const Path& libraryPath)
{
    if (!IsPresentationLibraryPath(libraryPath))
    {
        LogMessage(LogWarning, "PresentationLibrary::GetThumbnailImage refused \"%s\": not a file of the library",
                   libraryPath.string().c_str());
        return Raster();
    }
    const Path fileName = libraryPath.filename();
    for (const PresentationEntry& entry : m_entries)
    {
        if (Path(entry.fileName) != fileName || entry.thumbnailString.empty())
            continue;
        Raster picture = PresentationThumbnail::Decode(entry.thumbnailString);
        if (!picture.Valid())
        {
            LogMessage(LogWarning, "The cached thumbnail of presentation \"%s\" is no picture; none is shown",
                       entry.fileName.c_str());
            ZVLOG_LOCATION();
        }
        return picture;
    }

    // Folders and missing files have no thumbnail.
    if (!FileSystem::IsFile(libraryPath, Location::ProgramData))
        return Raster();
    const TQ::FileHandle file = FileSystem::OpenFile(libraryPath, TQ::IFile::FILE_READ, Location::ProgramData);
    if (!file.Valid())
        return Raster();
    try
    {
        const PresentationScrambling::PlainForm plain = OpenPlainForm(file, m_encryptionKey);
        if (plain.scrambledWithoutKey)
        {
            LogMessage(LogError, "Cannot open encrypted presentation %s without key.",
                       fileName.stem().string().c_str());
            ZVLOG_LOCATION();
            return Raster();
        }
        PresentationFile record;
        TQSerialisation::ReadPresentation(plain.file, record);
        Raster picture;
        if (record.preview.Valid() && record.preview.GetSize() > 0)
        {
            record.preview.Seek(0);
            TQSerialisation::Deserialise(record.preview, picture);
        }
        return picture;
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "Ignoring the thumbnail for presentation \"%s\" because its file is corrupt: %s",
                   fileName.string().c_str(), error.what());
        ZVLOG_LOCATION();
        return Raster();
    }
}

void PresentationLibrary::SetThumbnailImage(const Path& libraryPath, Raster raster)
{
    if (!IsPresentationLibraryPath(libraryPath))
    {
        LogMessage(LogWarning, "PresentationLibrary::SetThumbnailImage refused \"%s\": not a file of the library",
                   libraryPath.string().c_str());
        return;
    }
    if (!FileSystem::IsFile(libraryPath, Location::ProgramData))
        return;
    TQ::FileHandle file = FileSystem::OpenFile(libraryPath, TQ::IFile::FILE_READ, Location::ProgramData);
    if (!file.Valid())
        return;
    const std::string fileName = libraryPath.filename().string();
    PresentationFile record;
    try
    {
        PresentationFile::PresentationFileHeader header;
        TQSerialisation::ReadPresentationHeader(file, header);
        file.Seek(0);
        if (header.IsEncrypted())
        {
            LogMessage(LogError, "Cannot change thumbnail of encrypted project.");
            ZVLOG_LOCATION();
            return;
        }
        TQSerialisation::ReadPresentation(file, record);
        file.Close();
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError,
                   "Unable to set the thumbnail for presentation \"%s\" because the presentation file is corrupt: %s",
                   fileName.c_str(), error.what());
        ZVLOG_LOCATION();
        return;
    }
    try
    {
        record.preview = TQ::FileHandle(std::make_shared<TQ::MemoryFileAppenable>(), Path());
        TQSerialisation::Serialise(record.preview, raster);
        RewritePresentation(record, libraryPath);
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "The thumbnail of presentation \"%s\" was not saved: %s", fileName.c_str(), error.what());
        ZVLOG_LOCATION();
    }
}

PresentationFile::SupplementaryFileFormat PresentationLibrary::GetFileFormat(Path path)
{
    const std::string name = path.filename().string();
    const size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (extension == ".PNG")
        return PresentationFile::PNG;
    if (extension == ".JPG")
        return PresentationFile::JPEG;
    if (extension == ".PDF")
        return PresentationFile::PDF;
    if (extension == ".ZVC")
        return PresentationFile::ZVC;
    return PresentationFile::Unknown;
}

bool PresentationLibrary::EncryptPresentationFile(const std::string& fileName)
{
    if (!HasFile(fileName) || !IsPresentationFileName(fileName))
    {
        LogMessage(LogError, "Could not find ZVP with name %s in library.", fileName.c_str());
        ZVLOG_LOCATION();
        return false;
    }
    const Path libraryPath = PresentationLibraryPathOf(fileName);
    TQ::FileHandle file = FileSystem::IsFile(libraryPath, Location::ProgramData)
                              ? FileSystem::OpenFile(libraryPath, TQ::IFile::FILE_READ, Location::ProgramData)
                              : TQ::FileHandle();
    if (!file.Valid())
    {
        LogMessage(LogError, "Failed to open selected ZVP with name %s.", fileName.c_str());
        ZVLOG_LOCATION();
        return false;
    }
    if (m_encryptionKey.empty())
    {
        LogMessage(LogError, "Cannot encrypt presentation; no encryption key available.");
        ZVLOG_LOCATION();
        return false;
    }
    try
    {
        switch (EncryptOpenFile(file, libraryPath, Location::ProgramData, m_encryptionKey))
        {
        case Encryption::Done: break;
        case Encryption::AlreadyEncrypted:
            LogMessage(LogError, "Presentation %s is already encrypted.", fileName.c_str());
            ZVLOG_LOCATION();
            return false;
        case Encryption::WriteFailed:
            LogMessage(LogError, "The encrypted presentation %s could not be written; the plain file is kept.",
                       fileName.c_str());
            ZVLOG_LOCATION();
            return false;
        }
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "Failed to open the presentation \"%s\" because its file is corrupt: %s", fileName.c_str(),
                   error.what());
        ZVLOG_LOCATION();
        return false;
    }
    LogMessage(LogInfo, "Encrypted the presentation %s.", fileName.c_str());
    return true;
}

bool PresentationLibrary::EncryptPresentationFileByPath(const std::string& path)
{
    if (m_encryptionKey.empty() || !FileSystem::IsFile(path, Location::WorkingDir))
        return false;
    TQ::FileHandle file = FileSystem::OpenFile(path, TQ::IFile::FILE_READ, Location::WorkingDir);
    if (!file.Valid())
        return false;
    try
    {
        const Encryption result = EncryptOpenFile(file, path, Location::WorkingDir, m_encryptionKey);
        if (result == Encryption::WriteFailed)
        {
            LogMessage(LogError, "The encrypted presentation %s could not be written; the plain file is kept.",
                       path.c_str());
            ZVLOG_LOCATION();
        }
        return result == Encryption::Done;
    }
    catch (const std::exception&)
    {
        return false;
    }
}
