#pragma once

#include "datalibraries/CatalogueClient.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>

// One published project view of the backend's public catalogue.
struct ViewProject
{
    int32_t id = 0;
    std::string projectName;
    std::string dataURL;
    std::string thumbnailURL;
    // Not filled from the catalogue; the host may keep the picture here.
    std::string thumbnailData;
    std::string citation;
    float dataSizeMB = 0.0f;
    bool published = false;
};

// The client of the public catalogue of project views, the twin of the presentations'
// client. Every operation but GetDownloadPercentage blocks the caller until the
// catalogue has answered.
class ViewDataSupplier
{
public:
    ViewDataSupplier();

    bool CreateEntry(const std::string& hyperlink, const std::string& title, const std::string& author,
                     const std::string& description, const std::string& contact, const std::string& thumbnailUrl);
    bool DeleteEntry(int32_t id);
    ViewProject GetViewProject(int32_t id);
    std::string GetThumbnail(const std::string& url);
    bool DownloadProject(const std::string& url, const boost::filesystem::path& destination);
    int32_t GetDownloadPercentage() const { return m_client.GetDownloadPercentage(); }
    bool SetPublished(int32_t id, bool publish);

private:
    CatalogueClient m_client;
};
