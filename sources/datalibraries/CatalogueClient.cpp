#include "datalibraries/CatalogueClient.h"

#include "configsettings/ConfigManager.h"
#include "misc/Base64.h"
#include "online/UrlRequest.h"
#include "online/UrlResponse.h"
#include "online/backend/BackendService.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <json/json.h>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace
{
WebUtils::UrlRequest CatalogueRequest(int method, const std::string& address)
{
    WebUtils::UrlRequest request;
    request.SetMethod(method);
    request.SetUrl(address);
    return request;
}

bool ParseCatalogueJson(const std::string& text, Json::Value& document)
{
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &document, &errors) && document.isObject();
}
} // namespace

CatalogueClient::CatalogueClient(const Words& words)
    : m_words(words), m_downloadPercentage(std::make_shared<std::atomic<int32_t>>(0))
{
}

std::string CatalogueClient::EntryAddress(int32_t id) const
{
    return m_words.address() + m_words.resource + std::to_string(id);
}

std::string CatalogueClient::EncodeSpaces(const std::string& url)
{
    std::string out;
    for (const char c : url)
        out += c == ' ' ? std::string("%20") : std::string(1, c);
    return out;
}

int32_t CatalogueClient::IntMember(const Json::Value& entry, const char* name)
{
    const Json::Value& value = entry[name];
    return value.isInt() ? value.asInt() : 0;
}

std::string CatalogueClient::TextMember(const Json::Value& entry, const char* name)
{
    const Json::Value& value = entry[name];
    return value.isString() ? value.asString() : std::string();
}

bool CatalogueClient::BoolMember(const Json::Value& entry, const char* name)
{
    const Json::Value& value = entry[name];
    return value.isBool() && value.asBool();
}

float CatalogueClient::DataSizeMB(const Json::Value& entry)
{
    const std::string text = TextMember(entry, "dataSize");
    float megabytes = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), megabytes);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(megabytes))
        return 0.0f;
    return megabytes;
}

bool CatalogueClient::CreateEntry(const std::string& hyperlink, const std::string& title, const std::string& author,
                                  const std::string& description, const std::string& contact,
                                  const std::string& thumbnailUrl)
{
    Json::Value entry(Json::objectValue);
    entry["hyperlink"] = hyperlink;
    entry["title"] = title;
    entry["author"] = author;
    entry["description"] = description;
    entry["contact"] = contact;
    entry["thumbnailUrl"] = thumbnailUrl;

    // The link must lead to data: its length is asked for and the transfer stopped there.
    auto size = std::make_shared<std::atomic<double>>(0.0);
    WebUtils::UrlRequest probe = CatalogueRequest(WebUtils::UrlRequest::MethodGet, hyperlink);
    probe.SetOnSize([size](double total) { size->store(total); });
    // The wait ends with the probe's completion, after which no callback writes the size.
    // An error page's length is not the data's.
    Backend::Exchange(probe, [&size](const WebUtils::UrlResponse& response) {
        if (response.GetResponseCode() < 200 || response.GetResponseCode() >= 300)
            size->store(0.0);
    });
    if (!(size->load() > 0.0))
    {
        NotificationMessage("No data was found at the link provided. Please check the link, or write to %s for help.",
                            ConfigManager::GetStringVariable(kSupportAddressSetting).c_str());
        return false;
    }
    char megabytes[64];
    std::snprintf(megabytes, sizeof megabytes, "%f", size->load() * 1e-6);
    entry["dataSize"] = megabytes;

    WebUtils::UrlRequest submission =
        CatalogueRequest(WebUtils::UrlRequest::MethodPost, m_words.address() + m_words.resource);
    submission.SetData(Backend::CompactJson(entry));
    bool accepted = false;
    Backend::Exchange(submission,
                      [&accepted](const WebUtils::UrlResponse& response) { accepted = Backend::IsCompleted(response); });
    if (accepted)
        NotificationMessage("%s", m_words.submitted);
    return accepted;
}

bool CatalogueClient::DeleteEntry(int32_t id)
{
    WebUtils::UrlRequest request = CatalogueRequest(WebUtils::UrlRequest::MethodDelete, EntryAddress(id));
    request.AddHeader("Authorization", "Bearer " + m_bearerToken);
    bool done = false;
    Backend::Exchange(request, [&done](const WebUtils::UrlResponse& response) { done = Backend::IsCompleted(response); });
    return done;
}

std::optional<Json::Value> CatalogueClient::GetEntry(int32_t id)
{
    std::optional<Json::Value> entry;
    Backend::Exchange(CatalogueRequest(WebUtils::UrlRequest::MethodGet, EntryAddress(id)),
                      [&entry](const WebUtils::UrlResponse& response) {
                          if (!Backend::IsStatusOk(response))
                              return;
                          std::string text;
                          response.GetDataAsString(text);
                          Json::Value document;
                          if (ParseCatalogueJson(text, document) && BoolMember(document, "is_active"))
                              entry = document;
                      });
    return entry;
}

std::string CatalogueClient::GetThumbnail(const std::string& url)
{
    std::string picture;
    Backend::Exchange(CatalogueRequest(WebUtils::UrlRequest::MethodGet, EncodeSpaces(url)),
                      [&picture](const WebUtils::UrlResponse& response) {
                          if (!Backend::IsCompleted(response))
                              return;
                          std::string bytes;
                          response.GetDataAsString(bytes);
                          picture = Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                 static_cast<unsigned>(bytes.size()));
                      });
    return picture;
}

bool CatalogueClient::Download(const std::string& url, const boost::filesystem::path& destination)
{
    WebUtils::UrlRequest request = CatalogueRequest(WebUtils::UrlRequest::MethodGet, EncodeSpaces(url));
    request.SetOnProgress([percentage = m_downloadPercentage](int percent) { percentage->store(percent); });
    bool written = false;
    Backend::Exchange(request, [&written, &destination](const WebUtils::UrlResponse& response) {
        if (!Backend::IsCompleted(response))
            return;
        std::string body;
        response.GetDataAsString(body);
        TQ::FileHandle file = TQ::FileSystem::OpenFile(destination, TQ::IFile::FILE_WRITE, TQ::Location::WorkingDir);
        if (!file.Valid())
        {
            LogMessage(LogError, "The downloaded data could not be written to %s", destination.string().c_str());
            return;
        }
        written = file.Write(body.data(), body.size());
    });
    m_downloadPercentage->store(0);
    return written;
}

bool CatalogueClient::SetPublished(int32_t id, bool publish)
{
    WebUtils::UrlRequest request = CatalogueRequest(
        WebUtils::UrlRequest::MethodPost,
        m_words.address() + (publish ? m_words.publish : m_words.unpublish) + "/" + std::to_string(id));
    request.AddHeader("Authorization", "Bearer " + m_bearerToken);
    bool done = false;
    Backend::Exchange(request, [&done](const WebUtils::UrlResponse& response) { done = Backend::IsCompleted(response); });
    return done;
}
