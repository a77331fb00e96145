#include "projectfileio/ProjectOpening.h"

#include "foundation/swcmanager/swcgraph/SWCP.h"
#include "platform/fileaccess/FileLock.h"
#include "platform/fileaccess/HeldFileLock.h"
#include "platform/fileaccess/PrivateFolder.h"
#include "platform/files/FileOperations.h"
#include "projectfileio/BlockScrambler.h"
#include "projectfileio/MetadataPacking.h"
#include "projectfileio/MetadataRestore.h"
#include "projectfileio/OpenProjectRegistry.h"
#include "projectfileio/ProjectCreation.h"
#include "projectfileio/ProjectImplImaris.h"
#include "projectfileio/ProjectImplMouselight.h"
#include "projectfileio/ProjectImplStandard.h"
#include "projectfileio/metadata/CoordinateFrame.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/WriteErrorText.h"
#include "tqframework/tqfilesystem/ZipReader.h"

#include <stdexcept>
#include <boost/filesystem/operations.hpp>
#include <leveldb/options.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ProjectIO
{
namespace fs = boost::filesystem;

namespace
{
void LogWasOpened(const fs::path& path)
{
    LogMessage(LogInfo, "WasProjectFileOpened: %s", WasProjectFileOpened(path) ? "Yes" : "No");
}

// A member of a metadata archive becomes a file of the database folder: only
// plain names at the top level are accepted.
bool IsPlainMemberName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Unpacks a metadata archive into the database folder. False, with nothing left
// behind, when the archive is missing, damaged or holds anything but plain files,
// or when a file could not be written (writeFailed then tells so).
bool ExtractArchive(const fs::path& archive, const fs::path& database, bool* writeFailed = nullptr)
{
    // Never through a link someone placed at the archive's name: what it points at
    // would become the project's metadata, and be packed where others may read it.
    std::string why;
    TQ::FileHandle file = TQ::FileSystem::OpenOwnFile(archive, TQ::IFile::FILE_READ, why);
    if (!file.Valid())
    {
        if (why == "is a link")
            LogMessage(LogError, "The metadata archive %s is a link, not a file of the project's: it is not read.",
                       archive.string().c_str());
        return false;
    }
    TQ::ZipReader reader(file, "");
    if (!reader.IsValid())
        return false;
    const TQ::ZipReader::Directory* root = reader.GetDirectory(fs::path());
    if (!root || !root->m_subdirectories.empty())
    {
        LogMessage(LogError, "The metadata archive %s holds folders; it is not used.", archive.string().c_str());
        return false;
    }
    for (const auto& member : root->m_files)
        if (!IsPlainMemberName(member.first))
        {
            LogMessage(LogError, "The metadata archive %s holds the member \"%s\"; it is not used.",
                       archive.string().c_str(), member.first.c_str());
            return false;
        }

    // Unpacked beside the database folder and renamed to it only when whole: a process
    // stopped part-way leaves no database folder that opening would take for the project's.
    boost::system::error_code error;
    // Under a name of this run's own: two processes of one user may unpack at once.
    const fs::path unpacking = database.string() + fs::unique_path(".unpacking-%%%%%%%%").string();
    fs::create_directories(unpacking, error);
    // A folder made private for the database (custom-key projects) stays private.
    if (fs::is_directory(database, error))
        fs::permissions(unpacking, fs::status(database, error).permissions(), error);
    for (const auto& member : root->m_files)
    {
        TQ::FileHandle source = reader.OpenFile(member.first.c_str());
        TQ::FileHandle target =
            TQ::FileSystem::OpenFile(unpacking / member.first, TQ::IFile::FILE_WRITE, TQ::Location::WorkingDir);
        const size_t size = source.Valid() ? source.GetSize() : 0;
        if (!source.Valid() || !target.Valid() ||
            (size > 0 && !target.Write(source.GetPointerConst(), size)) || !target.FlushAndCheck())
        {
            const int writeError = target.WriteError();
            if (writeFailed && (writeError != 0 || !target.Valid()))
                *writeFailed = true;
            LogMessage(LogError, "The metadata archive %s could not be unpacked%s%s.", archive.string().c_str(),
                       writeError != 0 ? " to " : "",
                       writeError != 0 ? ((unpacking / member.first).string() + ", " +
                                          TQ::WriteErrorText(writeError)).c_str()
                                       : "");
            target.Close();
            fs::remove_all(unpacking, error);
            return false;
        }
    }
    fs::remove_all(database, error);
    fs::rename(unpacking, database, error);
    if (error)
    {
        LogMessage(LogError, "The metadata archive %s could not be unpacked: %s.", archive.string().c_str(),
                   error.message().c_str());
        fs::remove_all(unpacking, error);
        return false;
    }
    return true;
}

// Undoes the scrambling of the database files of a custom-key project.
void UnscrambleDatabase(const fs::path& database, const FileKey& key)
{
    std::vector<std::string> names;
    TQ::FileSystem::GetFileList((database / "*").string(), names);
    for (const std::string& name : names)
    {
        TQ::FileHandle file =
            TQ::FileSystem::OpenFile(database / name, TQ::IFile::FILE_READ_UPDATE, TQ::Location::WorkingDir);
        if (!file.Valid())
        {
            ZVASSERT(file.Valid(), "Can not decrypt zip file!");
            continue;
        }
        std::string bytes(file.GetSize(), '\0');
        if (!file.Read(bytes.data(), bytes.size()))
            continue;
        BlockScrambler::Scramble(bytes.data(), bytes.size(), key, 0);
        file.Seek(0);
        file.Write(bytes.data(), bytes.size());
        file.Flush();
    }
}

// Copies the file over target through a new file of its own beside it, renamed over
// target once whole: nothing is written through an entry that stands at target or
// at any temporary name, and target's own permissions are never changed.
bool CopyReplacing(const fs::path& source, const fs::path& target)
{
    TQ::FileHandle in = TQ::FileSystem::OpenFile(source, TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
    if (!in.Valid())
        return false;
    fs::path temporary;
    TQ::FileHandle out = TQ::FileSystem::CreateFileBeside(target, temporary);
    if (!out.Valid())
        return false;
    std::vector<char> buffer(1 << 20);
    bool ok = true;
    for (size_t left = in.GetSize(); ok && left > 0;)
    {
        const size_t n = std::min(left, buffer.size());
        ok = in.Read(buffer.data(), n) && out.Write(buffer.data(), n);
        left -= n;
    }
    ok = out.FlushAndCheck() && ok;
    out.Close();
    boost::system::error_code error;
    if (!ok || !TQ::Platform::MoveReplacing(temporary, target))
    {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

// Whether another instance (of this process or another) has the database open.
bool IsHeldByAnotherInstance(const fs::path& database)
{
    boost::system::error_code error;
    const fs::path lock = database / "LOCK";
    return fs::exists(lock, error) && TQ::Platform::ProbeExclusiveLock(lock) == TQ::Platform::FileLockProbe::Held;
}

// A new place, in this user's private temporary folder, for a copy of a project's metadata.
fs::path MakeCopyFolder(const fs::path& database)
{
    const fs::path parent = TQ::Platform::GetPrivateTempFolder();
    if (parent.empty())
        return fs::path();
    return parent / fs::unique_path(database.filename().string() + "-copy-%%%%%%%%%%%%");
}

// Whether a conversion ran in the project's folder (it keeps its log there) and
// stopped before it wrote the metadata archive: its log does not say the archive was
// written, and no archive, no backup of one and no working database exist. A block
// file put there by other means keeps opening with new, empty metadata.
bool ConversionStoppedBeforeMetadata(ProjectImplStandard& impl)
{
    const fs::path archive = impl.GetMetadataArchivePath();
    const fs::path log = impl.GetPathToZvgFile().parent_path() / "log.txt";
    boost::system::error_code error;
    if (!fs::is_regular_file(log, error) || fs::file_size(log, error) > (1u << 20))
        return false;
    TQ::FileHandle file = TQ::FileSystem::OpenFile(log, TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
    std::string text(file.Valid() ? file.GetSize() : 0, '\0');
    if (!file.Valid() || !file.Read(text.data(), text.size()) ||
        text.find(ProjectImplStandard::kArchiveWrittenLine) != std::string::npos)
        return false;
    return !fs::exists(archive, error) &&
           !fs::exists(archive.parent_path() / (archive.stem().string() + ".bak"), error) &&
           !fs::exists(impl.GetDBAccessor().GetPath(), error);
}

// Moves an archive that cannot be read to "<archive>.damaged" (or "-2", "-3", ... when
// that name is taken) beside it; the new name, empty when it could not be moved.
fs::path SetDamagedArchiveAside(const fs::path& archive)
{
    boost::system::error_code error;
    for (int attempt = 1; attempt < 100; ++attempt)
    {
        const fs::path aside =
            archive.string() + ".damaged" + (attempt == 1 ? std::string() : "-" + std::to_string(attempt));
        if (fs::exists(fs::symlink_status(aside, error)))
            continue;
        fs::rename(archive, aside, error);
        return error ? fs::path() : aside;
    }
    return fs::path();
}

// Waits (10 s at most) for the lock that one process at a time holds while it brings
// a project's working database back; without it the opening goes on unguarded.
void TakeOpeningLock(TQ::Platform::HeldFileLock& opening, const fs::path& database)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const std::string holderLine = "a process that opens the project";
    std::string holder, error;
    while (!opening.Acquire(database.string() + ".opening", holderLine, holder, error) && error.empty() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Removes what processes stopped while they unpacked the archive left beside the
// database; only while the opening lock is held, so that no other one unpacks there.
void RemoveStoppedUnpackings(const fs::path& database)
{
    const std::string prefix = database.filename().string() + ".unpacking-";
    boost::system::error_code error;
    std::vector<fs::path> stopped;
    for (fs::directory_iterator it(database.parent_path(), error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().rfind(prefix, 0) == 0)
            stopped.push_back(it->path());
    for (const fs::path& folder : stopped)
        fs::remove_all(folder, error);
}

void CreatePrivateDatabaseFolder(const fs::path& database)
{
    if (!TQ::Platform::CreatePrivateFolder(database))
        LogMessage(LogWarning, "The working folder %s could not be closed to other users.", database.string().c_str());
}
} // namespace

void RestoreMetadata(ProjectImplStandard& impl, const FileKey* key)
{
    const fs::path database = impl.GetDBAccessor().GetPath();
    const fs::path archive = impl.GetMetadataArchivePath();
    const fs::path backup = archive.parent_path() / (archive.stem().string() + ".bak");
    leveldb::Options options;
    options.create_if_missing = false;
    boost::system::error_code error;

    // Two processes of one user that open the project at once take its working
    // database one after the other: the second finds it held and reads a copy.
    fs::create_directories(database.parent_path(), error);
    TQ::Platform::HeldFileLock opening;
    TakeOpeningLock(opening, database);
    if (opening.Held())
        RemoveStoppedUnpackings(database);
    if (IsHeldByAnotherInstance(database))
    {
        // Another instance works on the project: its database is left to it, and this
        // one reads the metadata from the archive into a copy of its own that is not
        // packed back (it would replace what that instance saves).
        const fs::path copy = MakeCopyFolder(database);
        LogMessage(LogWarning, "The project %s is open in another instance: its metadata are read from %s, and "
                   "changes made to them here are not saved.", impl.GetPathToZvgFile().string().c_str(),
                   archive.string().c_str());
        if (!copy.empty())
        {
            impl.GetDBAccessor().SetPath(copy);
            impl.SetMetadataIsCopy(true);
            if (!ExtractArchive(archive, copy) && !ExtractArchive(backup, copy))
                fs::create_directories(copy, error);
            if (key && (impl.GetFirstHeader().version & IO_SIGNED_CUSTOM_KEY))
                UnscrambleDatabase(copy, *key);
            options.create_if_missing = true;
            impl.InitDB(options);
        }
        return;
    }
    if (fs::exists(database, error) && impl.InitDB(options))
        return;
    // The database of an encrypted project lies here in clear: only its user may enter.
    const bool isPrivate = (impl.GetFirstHeader().version & IO_SIGNED_CUSTOM_KEY) != 0;
    if (isPrivate)
        CreatePrivateDatabaseFolder(database);

    bool writeFailed = false;
    bool extracted = ExtractArchive(archive, database, &writeFailed);
    if (extracted && fs::is_regular_file(archive, error))
    {
        // The backup is replaced only by a whole copy, and a link at its name only by the file.
        if (fs::is_symlink(fs::symlink_status(backup, error)))
            LogMessage(LogWarning, "The metadata backup %s is a link, not a file of the project's: a backup of its "
                       "own takes its place.", backup.string().c_str());
        CopyReplacing(archive, backup);
    }
    // An archive that is there but cannot be read (emptied, cut, overwritten) is never
    // packed over at the close: it is kept beside under a name of its own.
    const bool damaged = !extracted && !writeFailed && fs::is_regular_file(fs::symlink_status(archive, error));
    const fs::path kept = damaged ? SetDamagedArchiveAside(archive) : fs::path();
    if (!extracted && !writeFailed && fs::exists(backup, error))
    {
        extracted = ExtractArchive(backup, database, &writeFailed);
        if (!extracted && !writeFailed && !damaged)
            LogMessage(LogError, "The metadata archive %s is missing and its backup %s could not be read; the project "
                       "opens with default metadata.", archive.string().c_str(), backup.string().c_str());
        if (extracted && damaged)
            LogMessage(LogError, "The metadata archive %s of %s could not be read; it is kept as %s, and the metadata "
                       "were read from the backup %s.", archive.string().c_str(),
                       impl.GetPathToZvgFile().string().c_str(), kept.string().c_str(), backup.string().c_str());
    }
    if (damaged && !extracted && !writeFailed)
    {
        if (kept.empty())
        {
            // Nothing may be packed over an archive that could not be moved aside.
            LogMessage(LogError, "The metadata archive %s of %s could not be read and could not be set aside; the "
                       "project opens without its metadata, and the archive is left as it is.",
                       archive.string().c_str(), impl.GetPathToZvgFile().string().c_str());
            return;
        }
        LogMessage(LogError, "The metadata archive %s of %s could not be read; it is kept as %s, and the project "
                   "opens with default metadata (voxel size, unit, settings).", archive.string().c_str(),
                   impl.GetPathToZvgFile().string().c_str(), kept.string().c_str());
    }
    if (key && extracted && (impl.GetFirstHeader().version & IO_SIGNED_CUSTOM_KEY))
        UnscrambleDatabase(database, *key);
    if (impl.GetDBAccessor().IsOpen())
        return;
    if (writeFailed)
    {
        // An empty database in its place would be packed over the archive at the close.
        LogMessage(LogError, "The project %s opens without its metadata: the archive %s could not be unpacked and "
                   "is left as it is.", impl.GetPathToZvgFile().string().c_str(), archive.string().c_str());
        ZVLOG_LOCATION();
        return;
    }

    options.create_if_missing = true;
    fs::create_directories(database.parent_path(), error);
    if (isPrivate)
        CreatePrivateDatabaseFolder(database);
    const bool opened = impl.InitDB(options);
    ZVASSERT(opened, "Can not open DB in %s", impl.GetPathToZvgFile().string().c_str());
}

namespace
{
Project MakeStandard(const fs::path& folder, const std::string& name)
{
    Project project;
    auto impl = std::static_pointer_cast<ProjectImplStandard>(project.GetImplementation());
    impl->SetPaths(folder, name);
    impl->MarkInUse();
    impl->SetBlockFile(
        TQ::FileSystem::OpenFile(impl->GetPathToZvgFile(), TQ::IFile::FILE_READ_UPDATE, TQ::Location::WorkingDir));
    return project;
}

ProjectImplStandard& Standard(const Project& project)
{
    return static_cast<ProjectImplStandard&>(*project.GetImplementation());
}

void SelectStoredExperiment(Project& project)
{
    project.SetExperiment(project.GetCurrentExperiment());
}

// Brings an Imaris project's database back: in place, else from the archive, else
// from its backup, else a new empty one.
void RestoreImarisMetadata(ProjectImplImaris& impl)
{
    const fs::path database = impl.GetDBAccessor().GetPath();
    const fs::path archive = impl.GetMetadataArchivePath();
    const fs::path backup = archive.parent_path() / (archive.stem().string() + ".bak");
    leveldb::Options options;
    options.create_if_missing = false;
    boost::system::error_code error;
    if (fs::exists(database, error) && impl.InitDB(options))
        return;
    bool extracted = ExtractArchive(archive, database);
    if (extracted && fs::is_regular_file(archive, error))
        CopyReplacing(archive, backup);
    if (!extracted && fs::exists(backup, error) && !ExtractArchive(backup, database))
    {
        const bool opened = impl.InitDB(options);
        ZVASSERT(opened, "No valid .zvm or .bak files found to initialize project database.");
    }
    if (impl.GetDBAccessor().IsOpen())
        return;
    options.create_if_missing = true;
    fs::create_directories(database.parent_path(), error);
    const bool opened = impl.InitDB(options);
    ZVASSERT(opened, "Can not open DB in %s", impl.GetPathToZvgFile().string().c_str());
}

// The project's mask file, where it is a plain file: a link at its name is not
// followed, so that nothing is written through it.
TQ::FileHandle OpenMaskFile(const fs::path& maskPath)
{
    if (!TQ::FileSystem::IsFile(maskPath, TQ::Location::WorkingDir))
        return TQ::FileHandle();
    std::string why;
    TQ::FileHandle mask = TQ::FileSystem::OpenOwnFile(maskPath, TQ::IFile::FILE_READ_UPDATE, why);
    if (!mask.Valid())
        LogMessage(LogError, "The mask file %s %s: the project's masks are not read.", maskPath.string().c_str(),
                   why.c_str());
    return mask;
}

Project OpenImaris(const fs::path& key, const fs::path& folder, const std::string& name)
{
    Project project = Project::CreateImaris();
    auto& impl = static_cast<ProjectImplImaris&>(*project.GetImplementation());
    impl.Setup(folder, name);
    const fs::path maskPath = impl.GetPathToZvkFile();
    if (TQ::FileHandle mask = OpenMaskFile(maskPath); mask.Valid())
        impl.SetMaskFile(mask);
    OpenProjectRegistry::Store(key, project.GetImplementation());
    impl.CreateIndex();
    RestoreImarisMetadata(impl);
    SelectStoredExperiment(project);

    // The frame over the padded octree extent, so annotations line up with the blocks.
    const int height = impl.GetPyramidHeight();
    const float side = static_cast<float>(int64_t{1} << std::clamp(height, 0, 30));
    const glm::vec3 block(impl.GetBlockSize());
    glm::vec3 extent(0.0f);
    if (impl.GetTreeK() == 8)
        extent = glm::vec3(side * block.x, side * block.y, side * block.z);
    else if (impl.GetTreeK() == 4)
        extent = glm::vec3(side * block.x, side * block.y, block.z);
    CoordinateFrame frame(impl.GetVoxelSize(), extent);
    frame.SetOrigin(CoordinateFrame::BottomLeft);
    project.SetCoordinateFrame(frame);

    // The file's spots become counting series and its filaments a skeleton, in the
    // experiment that opening selected. Both imports number from 0 every time, so a
    // reopened file overwrites what it brought in before instead of doubling it.
    try
    {
        project.ImportCountLists(impl.GetCounts());
        SWCP::Graph graph = impl.GetSWCGraph();
        project.ImportSWCGraph(graph);
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "The spots and filaments of %s could not be brought in: %s",
                   impl.GetPathToZvgFile().string().c_str(), error.what());
    }
    return project;
}
} // namespace

bool ExtractMetadataArchive(const fs::path& archive, const fs::path& database)
{
    return ExtractArchive(archive, database);
}

Project OpenProject(const fs::path& path)
{
    LogWasOpened(path);
    fs::path folder;
    std::string name;
    bool isImaris = false;
    if (!FindProjectFile(path, folder, name, &isImaris))
        return OpenMouselight(path);
    const fs::path key = OpenProjectRegistry::MakeKey(folder, name + (isImaris ? ".ims" : ""));
    if (ProjectImplInterfacePtr open = OpenProjectRegistry::Find(key))
        return Project(open);
    if (isImaris)
    {
        Project project = OpenImaris(key, folder, name);
        LogWasOpened(path);
        return project;
    }

    Project project = MakeStandard(folder, name);
    ProjectImplStandard& impl = Standard(project);
    const fs::path maskPath = impl.GetPathToZvkFile();
    if (TQ::FileHandle mask = OpenMaskFile(maskPath); mask.Valid())
        impl.SetMaskFile(mask);
    if (!impl.GetBlockFile().Valid())
    {
        LogMessage(LogError, "The block file %s cannot be opened.", impl.GetPathToZvgFile().string().c_str());
        return project;
    }
    // A file too short or too broken for its headers is an invalid project, never an
    // exception for the caller.
    try
    {
        FirstHeader first;
        impl.GetBlockFile().Seek(0);
        first.Read(impl.GetBlockFile());
        if (first.version & IO_SIGNED_CUSTOM_KEY)
            return OpenProjectForImportingEncrypted(path);

        OpenProjectRegistry::Store(key, project.GetImplementation());
        impl.CreateIndex();
    }
    catch (const std::runtime_error& error)
    {
        LogMessage(LogError, "The block file %s is broken: %s", impl.GetPathToZvgFile().string().c_str(), error.what());
        return project;
    }
    if (impl.GetStatus() == PS_VALID && ConversionStoppedBeforeMetadata(impl))
    {
        // The conversion writes the archive when it closes, after the index: a process
        // stopped in between leaves a whole block file without the project's metadata
        // (voxel size, unit, settings). Nothing is made up for it, and nothing is written.
        LogMessage(LogError, "The project %s has no metadata archive (%s) and no working database: its conversion "
                   "did not finish.", impl.GetPathToZvgFile().string().c_str(),
                   impl.GetMetadataArchivePath().string().c_str());
        ZVLOG_LOCATION();
        impl.MarkUnfinished();
        return project;
    }
    RestoreMetadata(impl, nullptr);
    SelectStoredExperiment(project);
    LogWasOpened(path);
    return project;
}

Project OpenProjectWithKey(const fs::path& path, const std::string& keyText)
{
    fs::path folder;
    std::string name;
    bool isImaris = false;
    if (!FindProjectFile(path, folder, name, &isImaris) || isImaris ||
        (folder.has_extension() && folder.extension() != ".zvg"))
        return OpenProject(path);

    LogWasOpened(path);
    const fs::path key = OpenProjectRegistry::MakeKey(folder, name);
    if (ProjectImplInterfacePtr open = OpenProjectRegistry::Find(key))
        return Project(open);

    Project project = MakeStandard(folder, name);
    ProjectImplStandard& impl = Standard(project);
    OpenProjectRegistry::Store(key, project.GetImplementation());
    impl.OpenBlockFile(keyText);
    FileKey fileKey{};
    std::copy_n(keyText.begin(), std::min(keyText.size(), fileKey.size()), fileKey.begin());
    RestoreMetadata(impl, &fileKey);
    SelectStoredExperiment(project);
    LogWasOpened(path);
    return project;
}

Project OpenProjectForImportingEncrypted(const fs::path& path)
{
    fs::path folder;
    std::string name;
    if (!FindProjectFile(path, folder, name, nullptr))
        return OpenMouselight(path);
    return MakeStandard(folder, name);
}

bool WasProjectFileOpened(const fs::path& path)
{
    fs::path folder;
    std::string name;
    if (!FindProjectFile(path, folder, name, nullptr))
        return false;
    // The working database lives in the local application data, not beside the project.
    const fs::path lock = GetWorkingDatabaseFolder(folder, name) / "LOCK";
    boost::system::error_code error;
    if (!fs::exists(lock, error))
        return false;
    return TQ::Platform::ProbeExclusiveLock(lock) != TQ::Platform::FileLockProbe::Free;
}
} // namespace ProjectIO
