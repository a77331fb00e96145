#pragma once

#include "datalibraries/CatalogueClient.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>

// One published presentation of the backend's public catalogue.
struct PresentationEntry
{
    int32_t id = 0;
    std::string title;
    std::string author;
    std::string creationDateString;
    std::string description;
    std::string dataURL;
    std::string thumbnailURL;
    bool published = false;
    float dataSizeMB = 0.0f;
};

// The client of the public catalogue of presentations. Every operation but
// GetDownloadPercentage blocks the caller until the catalogue has answered.
class PresentationsDataSupplier
{
public:
    PresentationsDataSupplier();

    // Checks that the hyperlink leads to data, then submits the entry for review.
    bool CreateEntry(const std::string& hyperlink, const std::string& title, const std::string& author,
                     const std::string& description, const std::string& contact, const std::string& thumbnailUrl);
    bool DeleteEntry(int32_t id);
    // An empty entry when the catalogue has none or it is not active.
    PresentationEntry GetPresentation(int32_t id);
    std::string GetThumbnail(const std::string& url);
    bool DownloadPresentation(const std::string& url, const boost::filesystem::path& destination);
    // 0 to 100 while a download runs, 0 otherwise.
    int32_t GetDownloadPercentage() const { return m_client.GetDownloadPercentage(); }
    bool SetPublished(int32_t id, bool publish);

private:
    CatalogueClient m_client;
};
