#pragma once

#include <boost/filesystem/path.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Json
{
class Value;
}

// What the two clients of the backend's public catalogue share: submitting an entry
// after checking that its data exists, reading one, its thumbnail and its data,
// publishing, unpublishing and deleting. Every operation but the percentage blocks
// the caller until the catalogue has answered or the request was withdrawn.
class CatalogueClient
{
public:
    // The words a catalogue's addresses and notices are built from.
    struct Words
    {
        // The catalogue's address (ending with "/").
        std::string (*address)();
        // "presentation/", "project/".
        const char* resource;
        const char* publish;
        const char* unpublish;
        // Shown when an entry was submitted.
        const char* submitted;
    };

    // Setting: the address users are asked to write to when a link holds no data.
    static constexpr const char* kSupportAddressSetting = "catalogueSupportAddress";

    explicit CatalogueClient(const Words& words);

    bool CreateEntry(const std::string& hyperlink, const std::string& title, const std::string& author,
                     const std::string& description, const std::string& contact, const std::string& thumbnailUrl);
    bool DeleteEntry(int32_t id);
    // The entry's members when the catalogue has it and it is active.
    std::optional<Json::Value> GetEntry(int32_t id);
    // The picture's bytes as base64; empty on failure.
    std::string GetThumbnail(const std::string& url);
    bool Download(const std::string& url, const boost::filesystem::path& destination);
    int32_t GetDownloadPercentage() const { return m_downloadPercentage->load(); }
    bool SetPublished(int32_t id, bool publish);

    // Readers of an entry's members that give 0 or empty for a missing or mistyped one;
    // "dataSize" is a text of megabytes, and one that is not a number gives 0.
    static int32_t IntMember(const Json::Value& entry, const char* name);
    static std::string TextMember(const Json::Value& entry, const char* name);
    static bool BoolMember(const Json::Value& entry, const char* name);
    static float DataSizeMB(const Json::Value& entry);
    // Spaces of a link become "%20"; nothing else is changed.
    static std::string EncodeSpaces(const std::string& url);

private:
    std::string EntryAddress(int32_t id) const;

    Words m_words;
    // Written by the download's progress reports on an HTTP worker.
    std::shared_ptr<std::atomic<int32_t>> m_downloadPercentage;
    // Nothing sets it yet: the catalogue's write requests carry "Bearer " alone.
    std::string m_bearerToken;
};
