#include "foundation/pdbmanager/PDBManager.h"

#include "configsettings/ConfigManager.h"
#include "foundation/molecules/PDBStructureSerialisation.h"
#include "interactiveobject/ObjectScene.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "projects/IProjectHost.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "utilities/SafeFileName.h"

#include <cctype>
#include <exception>

namespace
{
constexpr const char* kPlacements = "pdb::";
constexpr const char* kEmbedded = "embeddedPDBs::";

std::string UpperCased(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The structure's cache file in the program-data folder: the downloader writes it
// under the upper-cased name, files put there by hand may carry the name as given.
// Empty when there is none.
boost::filesystem::path FindCacheFile(const std::string& safeName)
{
    for (const std::string& stem : {UpperCased(safeName), safeName})
    {
        const boost::filesystem::path file(stem + ".bin");
        if (TQ::FileSystem::IsFile(file, TQ::Location::ProgramData))
            return file;
    }
    return {};
}
} // namespace

std::shared_ptr<PDBStructure> PDBManager::LoadStructure(const ProjectIO::DBAccessor& db, const std::string& name) const
{
    // The name comes from the project file: it names at most one file, and only
    // inside the program-data folder.
    const std::string safeName = SafeFileName(name);
    auto structure = std::make_shared<PDBStructure>();
    std::string key;
    if (db.MakeKey(kEmbedded + name, key))
    {
        try
        {
            *structure = db.GetPDBStructure(key, PDBStructure());
        }
        catch (const std::exception& e)
        {
            LogMessage(LogWarning, "The embedded copy of the molecular structure %s is damaged and is skipped: %s",
                       safeName.c_str(), e.what());
            *structure = PDBStructure();
        }
    }
    if (structure->chains.empty() && !safeName.empty())
    {
        const boost::filesystem::path cacheFile = FindCacheFile(safeName);
        const TQ::FileHandle file = cacheFile.empty()
                                        ? TQ::FileHandle()
                                        : TQ::FileSystem::OpenFile(cacheFile, TQ::IFile::FILE_READ,
                                                                   TQ::Location::ProgramData);
        if (file.Valid())
        {
            LogMessage(LogInfo, "Deserializing %s. File size is %zu", safeName.c_str(), file.GetSize());
            try
            {
                TQSerialisation::DeserialisePDBStructure(file, *structure);
            }
            catch (const std::exception& e)
            {
                LogMessage(LogWarning, "The cache file of the molecular structure %s is damaged and is skipped: %s",
                           safeName.c_str(), e.what());
                return nullptr;
            }
        }
    }
    if (structure->chains.empty())
        return nullptr;
    return structure;
}

void PDBManager::InjectDB(ProjectIO::DBAccessor db)
{
    // A second load replaces the structures of the first.
    std::vector<std::shared_ptr<PDBStructure>> previous;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        previous.swap(m_structures);
        m_placements.clear();
    }
    ObjectScene* scene = m_host ? m_host->GetObjectScene() : nullptr;
    DropObjects(std::move(previous), scene);

    std::string prefix;
    if (!db.IsOpen() || !db.MakeKey(kPlacements, prefix))
        return;
    // Only the names of the placements are used, so a damaged placement value does
    // not hide its structure.
    std::vector<std::string> names;
    db.ForEachWithPrefix(prefix, [&names](const std::string& key, const char*, size_t size) {
        if (size > 0)
            names.push_back(key.substr(key.rfind(':') + 1));
    });

    uint64_t atomCount = 0;
    std::vector<std::shared_ptr<PDBStructure>> loaded;
    for (const std::string& name : names)
    {
        std::shared_ptr<PDBStructure> structure = LoadStructure(db, name);
        if (!structure)
            continue;
        for (const Chain& chain : structure->chains)
            atomCount += chain.atoms.size();
        MakeInteractiveObjects(structure);
        loaded.push_back(std::move(structure));
    }

    {
        // Registered under the lock, so that a refill switching interaction on or off
        // meanwhile sees either none or all of the new structures.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::shared_ptr<PDBStructure>& structure : loaded)
        {
            if (scene)
                scene->AddList(m_interactionEnabled ? CollectObjects(*structure)
                                                    : std::vector<std::shared_ptr<InteractiveObject>>(),
                               kSceneKey);
            structure->selected = false;
            structure->hovered = false;
            m_structures.push_back(structure);
        }
    }

    if (atomCount > kLargeStructureAtoms)
    {
        m_largeStructureMode = true;
        ConfigManager::SetBoolVariable(kInteractionSetting, false);
        ConfigManager::SaveConfig();
        if (ConfigManager::m_variableChangedCallback)
            ConfigManager::m_variableChangedCallback();
    }
}
