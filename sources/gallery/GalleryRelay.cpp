#include "gallery/GalleryRelay.h"

#include "configsettings/ConfigManager.h"
#include "misc/Base64.h"
#include "online/CurlInstance.h"
#include "online/JoinUrlPath.h"
#include "online/RedactedUrl.h"
#include "online/UrlRequest.h"
#include "online/UrlResponse.h"
#include "online/backend/BackendService.h"
#include "online/accounts/UserAuthenticator.h"
#include "room/RoomManager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/WriteErrorText.h"
#include "tqframework/tqfilesystem/ZipWriter.h"
#include "utilities/SafeFileName.h"

#include <curl/curl.h>
#include <json/json.h>

#include <sys/stat.h>

#include <boost/filesystem/operations.hpp>

#include <memory>

namespace
{
constexpr const char* kNoThumbnail = "noThumbnail";
constexpr const char* kArchiveSuffix = "_ForUpload.zip";
constexpr const char* kThumbnailSuffix = "_thumbnailForUpload.png";

std::string GalleryBase64(const std::string& text)
{
    return Base64Encode(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned>(text.size()));
}

size_t ReadUploadData(char* buffer, size_t size, size_t count, void* file)
{
    return std::fread(buffer, 1, size * count, static_cast<std::FILE*>(file));
}

// The store's answer to the PUT is not needed; it only must not go to standard output.
size_t DiscardAnswer(char*, size_t size, size_t count, void*)
{
    return size * count;
}

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
} // namespace

GalleryRelay::GalleryRelay() = default;

void GalleryRelay::SetRoomManager(RoomManager* roomManager, UserAuthenticator* userAuthenticator)
{
    m_roomManager = roomManager;
    m_userAuthenticator = userAuthenticator;
}

std::string GalleryRelay::GalleryAddress() const
{
    const std::string service = ConfigManager::GetStringVariable(kServiceAddressSetting);
    if (!m_userAuthenticator || !m_userAuthenticator->IsLoggedIn())
        return service;
    return JoinUrlPath(service, "explore", m_userAuthenticator->GetUserToken(), m_userAuthenticator->GetEmail());
}

std::string GalleryRelay::BuildFormAddress(const std::string& storedFileAddress, const std::string& singularCategory,
                                           const std::string& thumbnailAddress, const std::string& notes,
                                           const std::string& name)
{
    const std::string thumbnail = thumbnailAddress == kNoThumbnail ? kNoThumbnail : GalleryBase64(thumbnailAddress);
    const std::string encodedNotes =
        notes.empty() ? "noNotes" : GalleryBase64(notes.size() > kMaxNotesBytes ? notes.substr(0, kMaxNotesBytes) : notes);
    return ConfigManager::GetStringVariable(kServiceAddressSetting) + "/upload/" + singularCategory + "/" +
           GalleryBase64(storedFileAddress) + "/" + thumbnail + "/" + encodedNotes + "/" + GalleryBase64(name);
}

std::string GalleryRelay::HandleUpload(const std::string& category, const std::string& name,
                                       const std::string& thumbnail, bool thumbnailIsFile, bool packAsProject,
                                       const std::string& path, const std::string& notes)
{
    // The name forms file names: one component, so that a temporary file stays in its folder.
    const std::string fileName = SafeFileName(name);

    std::string thumbnailAddress = kNoThumbnail;
    if (!thumbnail.empty())
    {
        const std::optional<std::string> picture =
            thumbnailIsFile ? std::optional<std::string>(thumbnail) : WriteThumbnail(thumbnail, fileName);
        thumbnailAddress = picture ? UploadFile("thumbnails", *picture) : kUploadFailedText;
        if (picture)
            DeleteTempFile(*picture);
    }

    std::string storedAddress;
    if (packAsProject)
    {
        const std::optional<std::string> archive = ZipProject(path, fileName);
        storedAddress = archive ? UploadFile(category, *archive) : kUploadFailedText;
        if (archive)
            DeleteTempFile(*archive);
    }
    else
    {
        storedAddress = UploadFile(category, path);
        if (path.find(".zip") != std::string::npos)
            DeleteTempFile(path);
    }
    m_createdFiles.clear();

    const std::string singular = category.empty() ? category : category.substr(0, category.size() - 1);
    return BuildFormAddress(storedAddress, singular, thumbnailAddress, notes, name);
}

std::string GalleryRelay::UploadFile(const std::string& category, const std::string& path)
{
    if (path.empty())
    {
        LogMessage(LogInfo, "%s was empty, returning an empty string", category.c_str());
        return {};
    }
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    struct stat status{};
    if (!file || fstat(fileno(file.get()), &status) != 0 || !S_ISREG(status.st_mode))
    {
        LogMessage(LogError, "The Gallery upload could not read %s", path.c_str());
        ZVLOG_LOCATION();
        return kUploadFailedText;
    }
    const uint64_t size = static_cast<uint64_t>(status.st_size);
    const std::string address = RequestUploadUrl(path, category, size);
    if (address.empty())
    {
        LogMessage(LogError, "The Gallery relay gave no upload address for %s", path.c_str());
        ZVLOG_LOCATION();
        return kUploadFailedText;
    }
    if (!Put(address, file.get(), size, path))
        return kUploadFailedText;
    return address.substr(0, address.find('?'));
}

std::string GalleryRelay::RequestUploadUrl(const std::string& path, const std::string& category, uint64_t size)
{
    const std::string name = boost::filesystem::path(path).filename().string();
    WebUtils::UrlRequest request;
    request.SetMethod(WebUtils::UrlRequest::MethodGet);
    request.SetUrl(JoinUrlPath(ConfigManager::GetStringVariable(kRelayAddressSetting), "getUrlUpload",
                               Backend::EncodePathPart(category), Backend::EncodePathPart(name),
                               std::to_string(size)));
    std::string address;
    const bool answered = Backend::Exchange(request, [&address](const WebUtils::UrlResponse& response) {
        if (response.GetResponseCode() != 200)
        {
            LogMessage(LogError, "The Gallery relay answered the upload request with HTTP %d",
                       response.GetResponseCode());
            return;
        }
        std::string text;
        response.GetDataAsString(text);
        Json::Value answer;
        Json::CharReaderBuilder builder;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        if (!reader->parse(text.data(), text.data() + text.size(), &answer, &errors) || !answer.isObject() ||
            !answer["url"].isString())
        {
            LogMessage(LogError, "The Gallery relay's answer holds no upload address");
            return;
        }
        address = answer["url"].asString();
    });
    if (!answered)
        LogMessage(LogError, "The Gallery relay's upload request was withdrawn unanswered");
    return address;
}

bool GalleryRelay::Put(const std::string& address, std::FILE* file, uint64_t size, const std::string& path)
{
    const WebUtils::CurlInstance library;
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
    {
        LogMessage(LogError, "The Gallery upload of %s could not start a transfer", path.c_str());
        return false;
    }
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(curl_slist_append(nullptr, "x-amz-acl: public-read"),
                                                              curl_slist_free_all);
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
    // The address comes from the relay backend: only a web address may be written to.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, ReadUploadData);
    curl_easy_setopt(handle, CURLOPT_READDATA, file);
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, DiscardAnswer);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, OnUploadProgress);

    m_progressCounter = 0;
    if (m_roomManager)
        m_roomManager->OpenProgressBar("Uploading to the Gallery ...");
    const CURLcode result = curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    bool stored = false;
    if (result != CURLE_OK)
        LogMessage(LogError, "The Gallery upload of %s to %s failed: %s", path.c_str(),
                   WebUtils::RedactedUrl(address).c_str(), curl_easy_strerror(result));
    else if (status < 200 || status >= 300)
        LogMessage(LogError, "The Gallery upload of %s to %s was answered with HTTP %ld", path.c_str(),
                   WebUtils::RedactedUrl(address).c_str(), status);
    else
    {
        curl_off_t speed = 0;
        curl_off_t microseconds = 0;
        curl_easy_getinfo(handle, CURLINFO_SPEED_UPLOAD_T, &speed);
        curl_easy_getinfo(handle, CURLINFO_TOTAL_TIME_T, &microseconds);
        LogMessage(LogInfo, "Speed: %.3f bytes/sec during %.3f seconds", static_cast<double>(speed),
                   static_cast<double>(microseconds) / 1e6);
        stored = true;
    }
    if (m_roomManager)
        m_roomManager->CloseProgressBar();
    return stored;
}

int GalleryRelay::OnUploadProgress(void* relay, int64_t, int64_t, int64_t uploadTotal, int64_t uploadNow)
{
    auto* self = static_cast<GalleryRelay*>(relay);
    if (self->m_progressCounter < 100)
    {
        ++self->m_progressCounter;
        return 0;
    }
    self->m_progressCounter = 0;
    if (uploadTotal > 0 && uploadNow > 0 && self->m_roomManager)
        self->m_roomManager->UpdateProgressBar(static_cast<float>(uploadNow) / static_cast<float>(uploadTotal));
    return 0;
}

std::optional<std::string> GalleryRelay::WriteThumbnail(const std::string& base64, const std::string& fileName)
{
    const std::string bytes = Base64Decode(base64);
    const std::string name = fileName + kThumbnailSuffix;
    const std::string absolute = TQ::FileSystem::GetAbsolutePath(name, TQ::Location::LocalAppData).string();
    TQ::FileHandle file = TQ::FileSystem::OpenFile(name, TQ::IFile::FILE_WRITE, TQ::Location::LocalAppData);
    if (!file.Valid())
    {
        LogMessage(LogError, "The Gallery thumbnail could not be written to %s", absolute.c_str());
        ZVLOG_LOCATION();
        return std::nullopt;
    }
    m_createdFiles.insert(absolute);
    const bool written = file.Write(bytes.data(), bytes.size());
    file.Close();
    if (!written)
    {
        LogMessage(LogError, "The Gallery thumbnail could not be written to %s", absolute.c_str());
        DeleteTempFile(absolute);
        return std::nullopt;
    }
    return absolute;
}

std::optional<std::string> GalleryRelay::ZipProject(const std::string& projectPath, const std::string& fileName)
{
    const std::string name = fileName + kArchiveSuffix;
    const std::string absolute = TQ::FileSystem::GetAbsolutePath(name, TQ::Location::LocalAppData).string();
    TQ::FileHandle project = TQ::FileSystem::OpenFile(projectPath, TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
    if (!project.Valid())
    {
        LogMessage(LogError, "The Upload has failed due to the project files not zipping correctly: %s cannot be read",
                   projectPath.c_str());
        ZVLOG_LOCATION();
        return std::nullopt;
    }
    TQ::FileHandle archive = TQ::FileSystem::OpenFile(name, TQ::IFile::FILE_WRITE, TQ::Location::LocalAppData);
    if (!archive.Valid())
    {
        LogMessage(LogError, "Can not create zip file! %s", absolute.c_str());
        ZVLOG_LOCATION();
        return std::nullopt;
    }
    m_createdFiles.insert(absolute);
    bool ok = false;
    {
        ZipWriter writer(archive);
        writer.AddFile(fileName + ".zvg", project, 0);
        // The metadata archive beside the block file, or its backup.
        const boost::filesystem::path folder = boost::filesystem::path(projectPath).parent_path();
        for (const char* extension : {".zvm", ".bak"})
        {
            TQ::FileHandle metadata =
                TQ::FileSystem::OpenFile(folder / (fileName + extension), TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
            if (metadata.Valid())
            {
                writer.AddFile(fileName + extension, metadata, 0);
                break;
            }
        }
        ok = writer.Ok();
    }
    // The central directory and the last buffered bytes reach the file only now: an
    // archive is sent only when every byte of it is on the disk.
    ok = archive.FlushAndCheck() && ok;
    const int writeError = archive.WriteError();
    const uint64_t written = archive.Tell();
    archive.Close();
    boost::system::error_code sizeError;
    const uint64_t onDisk = boost::filesystem::file_size(absolute, sizeError);
    ok = ok && !sizeError && onDisk == written;
    if (!ok)
    {
        LogMessage(LogError, "The Upload has failed due to the project files not zipping correctly%s%s.",
                   writeError != 0 ? ": " : "", writeError != 0 ? TQ::WriteErrorText(writeError).c_str() : "");
        ZVLOG_LOCATION();
        DeleteTempFile(absolute);
        return std::nullopt;
    }
    return absolute;
}

void GalleryRelay::DeleteTempFile(const std::string& path)
{
    if (m_createdFiles.erase(path) == 0)
    {
        LogMessage(LogInfo, "We won't delete something we didn't create");
        return;
    }
    TQ::FileSystem::Delete(path, TQ::Location::WorkingDir);
}
