#include "datalibraries/PresentationsDataSupplier.h"

#include "online/backend/BackendService.h"

#include <json/json.h>

namespace
{
const CatalogueClient::Words kPresentationCatalogue = {&Backend::PresentationCatalogueAddress, "presentation/",
                                                       "publishPresentation", "unpublishPresentation",
                                                       "Your presentation has been submitted for review."};
} // namespace

PresentationsDataSupplier::PresentationsDataSupplier() : m_client(kPresentationCatalogue) {}

bool PresentationsDataSupplier::CreateEntry(const std::string& hyperlink, const std::string& title,
                                            const std::string& author, const std::string& description,
                                            const std::string& contact, const std::string& thumbnailUrl)
{
    return m_client.CreateEntry(hyperlink, title, author, description, contact, thumbnailUrl);
}

bool PresentationsDataSupplier::DeleteEntry(int32_t id)
{
    return m_client.DeleteEntry(id);
}

PresentationEntry PresentationsDataSupplier::GetPresentation(int32_t id)
{
    PresentationEntry presentation;
    const std::optional<Json::Value> entry = m_client.GetEntry(id);
    if (!entry)
        return presentation;
    presentation.id = CatalogueClient::IntMember(*entry, "id");
    presentation.title = CatalogueClient::TextMember(*entry, "title");
    presentation.author = CatalogueClient::TextMember(*entry, "author");
    presentation.creationDateString = CatalogueClient::TextMember(*entry, "date_submitted");
    presentation.description = CatalogueClient::TextMember(*entry, "description");
    presentation.dataURL = CatalogueClient::TextMember(*entry, "hyperlink");
    presentation.thumbnailURL = CatalogueClient::TextMember(*entry, "thumbnailUrl");
    presentation.published = CatalogueClient::BoolMember(*entry, "is_active");
    presentation.dataSizeMB = CatalogueClient::DataSizeMB(*entry);
    return presentation;
}

std::string PresentationsDataSupplier::GetThumbnail(const std::string& url)
{
    return m_client.GetThumbnail(url);
}

bool PresentationsDataSupplier::DownloadPresentation(const std::string& url, const boost::filesystem::path& destination)
{
    return m_client.Download(url, destination);
}

bool PresentationsDataSupplier::SetPublished(int32_t id, bool publish)
{
    return m_client.SetPublished(id, publish);
}
