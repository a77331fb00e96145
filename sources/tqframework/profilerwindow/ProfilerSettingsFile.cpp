#include "tqframework/profilerwindow/ProfilerSettingsFile.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileHandle.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>

namespace ProfilerSettingsFile
{
const char* const kDefaultLayout = "\n[Window][Debug##Default]\nPos=60,60\nSize=400,400\nCollapsed=0\n\n"
                                   "[Window][Stats]\nPos=25,34\nSize=650,227\nCollapsed=0\n\n"
                                   "[Window][Graphs]\nPos=699,35\nSize=1084,803\nCollapsed=0\n\n"
                                   "[Window][Threadpool LZ4 Compression ]\nPos=27,278\nSize=297,298\nCollapsed=0\n\n"
                                   "[Window][Threadpool Project IO ]\nPos=343,277\nSize=183,96\nCollapsed=0\n\n"
                                   "[Window][Threadpool ConversionDriver ]\nPos=25,594\nSize=300,298\nCollapsed=0\n\n"
                                   // Beside the thread pools, below "Stats": the log has a place
                                   // of its own instead of the library's first one over "Stats".
                                   "[Window][Logs]\nPos=343,390\nSize=345,500\nCollapsed=0\n";

std::string Merge(const std::string& oldContent)
{
    return std::string(kDefaultLayout) + "\n" + oldContent;
}

boost::filesystem::path DefaultPath()
{
    return TQ::FileSystem::GetAbsolutePath("imgui.ini", TQ::Location::LocalAppData);
}

bool Prepare(const boost::filesystem::path& path)
{
    std::string oldContent;
    if (TQ::FileSystem::IsFile(path, TQ::Location::WorkingDir))
        oldContent = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_READ, TQ::Location::WorkingDir).ReadAll();

    const std::string merged = Merge(oldContent);
    boost::system::error_code error;
    boost::filesystem::create_directories(path.parent_path(), error);
    TQ::FileHandle file = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_WRITE, TQ::Location::WorkingDir);
    if (!file.Valid() || !file.Write(merged.data(), merged.size()))
    {
        LogMessage(LogWarning, "Could not write the profiler settings \"%s\"", path.string().c_str());
        return false;
    }
    return true;
}
} // namespace ProfilerSettingsFile
