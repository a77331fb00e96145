#include "presentations/player/PresentationManager.h"

#include "datalibraries/PresentationLibraryPath.h"
#include "datalibraries/PresentationScrambling.h"
#include "presentations/PresentationSerialisation.h"
#include "presentations/player/PresentationHost.h"
#include "tqframework/logging/Logging.h"

#include <algorithm>
#include <exception>

PresentationFile PresentationManager::ReadPresentationFile(const boost::filesystem::path& path,
                                                           TQ::Location::Type location)
{
    PresentationFile presentation;
    const TQ::FileHandle file = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_READ, location);
    const std::string key = m_host.GetPresentationKey();
    if (!file.Valid())
    {
        LogMessage(LogError, "Failed to open selected zvp file");
        ZVLOG_LOCATION();
        return presentation;
    }
    try
    {
        const PresentationScrambling::PlainForm plain = PresentationScrambling::OpenPlainForm(file, key);
        if (plain.scrambledWithoutKey)
        {
            LogMessage(LogError, "Cannot open encrypted presentation %s without key.", path.stem().string().c_str());
            ZVLOG_LOCATION();
            return presentation;
        }
        TQSerialisation::ReadPresentation(plain.file, presentation);
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "Failed to open presentation \"%s\" because its file is corrupt: %s",
                   path.filename().string().c_str(), error.what());
        ZVLOG_LOCATION();
    }
    return presentation;
}

std::vector<std::string> PresentationManager::CheckProjects(const std::string& fileName)
{
    std::vector<std::string> missing;
    const std::vector<std::string> entries = m_host.GetPresentationFileNames();
    const boost::filesystem::path wanted(fileName);
    const auto entry = std::find_if(entries.begin(), entries.end(), [&wanted](const std::string& name) {
        return boost::filesystem::path(name) == wanted;
    });
    if (entry == entries.end())
        return missing;
    // The index names files inside the library folder, never elsewhere.
    const std::string name = boost::filesystem::path(*entry).filename().string();
    if (!IsPresentationFileName(name))
        return missing;
    const PresentationFile presentation =
        ReadPresentationFile(PresentationLibraryPathOf(name), TQ::Location::ProgramData);
    for (const PresentationFile::NarrationProject& project : presentation.projects)
        if (m_host.GetLibraryProjectName(project.hash).empty())
            missing.push_back(project.name);
    if (!missing.empty())
        m_host.ShowWarning("You are missing projects \nshown in this presentation", 3000);
    return missing;
}

int PresentationManager::GetPresentationDuration(const std::string& name)
{
    // The name comes from the host: it may name a file of the library folder only.
    if (!IsPresentationFileName(name))
        return 0;
    const PresentationFile presentation =
        ReadPresentationFile(PresentationLibraryPathOf(name + ".zvp"), TQ::Location::ProgramData);
    return SumOfDurations(presentation);
}
