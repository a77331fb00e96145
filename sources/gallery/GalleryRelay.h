#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string>

class RoomManager;
class UserAuthenticator;

// Publishes a dataset on the hosted sample-data service: asks the relay backend for a
// pre-signed address, PUTs the file (a project packed into a stored ZIP with its
// metadata, or a file as it is) and an optional thumbnail there, and gives the
// address of the service's web form that finishes the publication. Runs on the
// caller's thread from start to end; one upload at a time per relay.
class GalleryRelay
{
public:
    // Deployment settings: the sample-data service's web site and the relay backend
    // ("https://...", no trailing "/").
    static constexpr const char* kServiceAddressSetting = "galleryServiceAddress";
    static constexpr const char* kRelayAddressSetting = "galleryRelayAddress";
    // What stands in the form where a file's address would, when its upload failed.
    static constexpr const char* kUploadFailedText =
        "The automatic upload for this item has failed. Please select the proper file on the form";
    // Notes longer than this many bytes are cut.
    static constexpr size_t kMaxNotesBytes = 700;

    GalleryRelay();

    GalleryRelay(const GalleryRelay&) = delete;
    GalleryRelay& operator=(const GalleryRelay&) = delete;

    // Neither is owned. The room shows the upload's progress; the account personalises
    // the catalogue address.
    void SetRoomManager(RoomManager* roomManager, UserAuthenticator* userAuthenticator);

    // category: the plural word the service files the upload under ("projects",
    // "presentations"). thumbnail: empty, base64 picture data, or a picture file's path
    // (thumbnailIsFile). packAsProject: the path is a project's block file, packed with
    // its metadata archive; otherwise the file goes as it is.
    std::string HandleUpload(const std::string& category, const std::string& name, const std::string& thumbnail,
                             bool thumbnailIsFile, bool packAsProject, const std::string& path,
                             const std::string& notes);
    // The service's catalogue; for a logged-in user its personal page.
    std::string GalleryAddress() const;

    // The address of the form that finishes a publication.
    static std::string BuildFormAddress(const std::string& storedFileAddress, const std::string& singularCategory,
                                        const std::string& thumbnailAddress, const std::string& notes,
                                        const std::string& name);

private:
    // The stored file's address, the failure text, or empty for an empty path.
    std::string UploadFile(const std::string& category, const std::string& path);
    // The pre-signed upload address; empty when the relay backend gave none.
    std::string RequestUploadUrl(const std::string& path, const std::string& category, uint64_t size);
    bool Put(const std::string& address, std::FILE* file, uint64_t size, const std::string& path);
    // The written picture's absolute path; none when it could not be written.
    std::optional<std::string> WriteThumbnail(const std::string& base64, const std::string& fileName);
    // The archive's absolute path; none when it could not be written whole.
    std::optional<std::string> ZipProject(const std::string& projectPath, const std::string& fileName);
    // Deletes a file only when this relay created it.
    void DeleteTempFile(const std::string& path);

    static int OnUploadProgress(void* relay, int64_t downloadTotal, int64_t downloadNow, int64_t uploadTotal,
                                int64_t uploadNow);

    RoomManager* m_roomManager = nullptr;
    int32_t m_progressCounter = 0;
    UserAuthenticator* m_userAuthenticator = nullptr;
    // The temporary files of the running upload, by absolute path.
    std::set<std::string> m_createdFiles;
};
