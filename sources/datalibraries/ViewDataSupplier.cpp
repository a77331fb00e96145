#include "datalibraries/ViewDataSupplier.h"

#include "online/backend/BackendService.h"

#include <json/json.h>

namespace
{
const CatalogueClient::Words kViewCatalogue = {&Backend::ViewCatalogueAddress, "project/", "publishProject",
                                               "unpublishProject", "Your project has been submitted for review."};
} // namespace

ViewDataSupplier::ViewDataSupplier() : m_client(kViewCatalogue) {}

bool ViewDataSupplier::CreateEntry(const std::string& hyperlink, const std::string& title, const std::string& author,
                                   const std::string& description, const std::string& contact,
                                   const std::string& thumbnailUrl)
{
    return m_client.CreateEntry(hyperlink, title, author, description, contact, thumbnailUrl);
}

bool ViewDataSupplier::DeleteEntry(int32_t id)
{
    return m_client.DeleteEntry(id);
}

ViewProject ViewDataSupplier::GetViewProject(int32_t id)
{
    ViewProject view;
    const std::optional<Json::Value> entry = m_client.GetEntry(id);
    if (!entry)
        return view;
    view.id = CatalogueClient::IntMember(*entry, "id");
    view.projectName = CatalogueClient::TextMember(*entry, "title");
    view.dataURL = CatalogueClient::TextMember(*entry, "hyperlink");
    view.thumbnailURL = CatalogueClient::TextMember(*entry, "thumbnailUrl");
    view.citation = CatalogueClient::TextMember(*entry, "description");
    view.dataSizeMB = CatalogueClient::DataSizeMB(*entry);
    view.published = CatalogueClient::BoolMember(*entry, "is_active");
    return view;
}

std::string ViewDataSupplier::GetThumbnail(const std::string& url)
{
    return m_client.GetThumbnail(url);
}

bool ViewDataSupplier::DownloadProject(const std::string& url, const boost::filesystem::path& destination)
{
    return m_client.Download(url, destination);
}

bool ViewDataSupplier::SetPublished(int32_t id, bool publish)
{
    return m_client.SetPublished(id, publish);
}
