#include "avatarmanager/AvatarManager.h"

#include "avatarmanager/AvatarModelKey.h"
#include "configsettings/ConfigManager.h"
#include "online/Service.h"
#include "online/UrlResponse.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/WriteErrorText.h"

#include <boost/filesystem/path.hpp>

#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

namespace
{
constexpr auto kAvatarWaitStep = std::chrono::milliseconds(10);

// What the HTTP worker hands to the waiting thread; shared, so a late completion never
// writes into a caller that is gone. The finished mark is set last.
struct AvatarTransfer
{
    std::string body;
    std::atomic<bool> succeeded{false};
    std::atomic<bool> finished{false};
};

// Writes the model beside its cache file and puts it in the file's place only once it
// is on the disk whole: a write that fails keeps the file that was there.
bool WriteAvatarFile(const boost::filesystem::path& path, const std::string& body)
{
    const boost::filesystem::path temporary = path.string() + ".tmp";
    try
    {
        TQ::FileHandle file = TQ::FileSystem::OpenFile(temporary, TQ::IFile::FILE_WRITE, TQ::Location::LocalAppData);
        bool written = file.Valid() && file.Write(body.data(), body.size());
        written = file.Valid() && file.FlushAndCheck() && written;
        const int error = file.WriteError();
        file.Close();
        if (written && TQ::FileSystem::Rename(temporary, path, TQ::Location::LocalAppData))
            return true;
        LogMessage(LogWarning, "Could not write the avatar model \"%s\"%s%s", path.string().c_str(),
                   error != 0 ? ": " : "", error != 0 ? TQ::WriteErrorText(error).c_str() : "");
    }
    catch (const std::exception& error)
    {
        LogMessage(LogWarning, "Could not write the avatar model \"%s\": %s", path.string().c_str(), error.what());
    }
    try
    {
        TQ::FileSystem::Delete(temporary, TQ::Location::LocalAppData);
    }
    catch (const std::exception&)
    {
        // Nothing was left to delete, or the folder is gone.
    }
    return false;
}

void DeleteAvatarFile(const boost::filesystem::path& path)
{
    try
    {
        TQ::FileSystem::Delete(path, TQ::Location::LocalAppData);
    }
    catch (const std::exception& error)
    {
        LogMessage(LogWarning, "Could not delete the avatar model \"%s\": %s", path.string().c_str(), error.what());
    }
}

void SaveAvatarSetting()
{
    ConfigManager::SaveConfig();
    if (ConfigManager::m_variableChangedCallback)
        ConfigManager::m_variableChangedCallback();
}
} // namespace

bool AvatarManager::DownloadAvatar(const std::string& address, uint8_t version, int slot, bool forOtherUser)
{
    // The address may come from any peer: nothing but the web is asked.
    if (!IsFetchableAvatarAddress(address))
    {
        LogMessage(LogWarning, "The avatar model address is not an http or https address; nothing is downloaded");
        return false;
    }
    auto transfer = std::make_shared<AvatarTransfer>();
    WebUtils::UrlRequest request;
    request.SetMethod(WebUtils::UrlRequest::MethodGet);
    request.SetUrl(address + kModelQuery);
    request.SetMaxBodyBytes(GetMaxModelBytes());
    request.SetOnFinished([transfer](WebUtils::UrlResponsePtr response) {
        if (response->IsDone())
        {
            response->GetDataAsString(transfer->body);
            transfer->succeeded.store(true);
        }
        transfer->finished.store(true);
    });
    // Taken off the queue unrun: no answer will come.
    request.SetOnWithdrawn([transfer] { transfer->finished.store(true); });
    WebUtils::Service::GetInstance().AddRequest(request);
    while (!transfer->finished.load())
        std::this_thread::sleep_for(kAvatarWaitStep);
    if (!transfer->succeeded.load())
        return false;

    try
    {
        if (!TQ::FileSystem::IsDirectory(kCacheFolder, TQ::Location::LocalAppData))
            TQ::FileSystem::MkDir(TQ::FileSystem::GetAbsolutePath(kCacheFolder, TQ::Location::LocalAppData));
    }
    catch (const std::exception& error)
    {
        LogMessage(LogWarning, "Could not make the avatar folder: %s", error.what());
        return false;
    }

    const boost::filesystem::path folder(kCacheFolder);
    if (forOtherUser)
        return WriteAvatarFile(folder / AvatarModelKey(address, version), transfer->body);

    if (!WriteAvatarFile(folder / kLocalFile, transfer->body))
        return false;
    int newVersion = 0;
    if (ConfigManager::GetStringVariable("avatarGlbURL") == address)
        newVersion = (ConfigManager::GetIntVariable("avatarGlbVersion") + 1) % 256;
    else
    {
        ConfigManager::SetStringVariable("avatarGlbURL", address);
        SaveAvatarSetting();
    }
    ConfigManager::SetIntVariable("avatarGlbVersion", newVersion);
    SaveAvatarSetting();
    AddModel(slot);
    return true;
}

void AvatarManager::DeleteAvatar()
{
    const std::string address = ConfigManager::GetStringVariable("avatarGlbURL");
    const unsigned version = static_cast<unsigned>(ConfigManager::GetIntVariable("avatarGlbVersion"));
    const boost::filesystem::path folder(kCacheFolder);
    DeleteAvatarFile(folder / AvatarModelKey(address, version));
    DeleteAvatarFile(folder / kLocalFile);
    ConfigManager::SetStringVariable("avatarGlbURL", "");
    SaveAvatarSetting();
    ConfigManager::SetIntVariable("avatarGlbVersion", 0);
    SaveAvatarSetting();
}
