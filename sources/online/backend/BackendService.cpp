#include "online/backend/BackendService.h"

#include "configsettings/ConfigManager.h"
#include "online/JoinUrlPath.h"
#include "online/Service.h"
#include "online/UrlEncode.h"
#include "online/UrlRequest.h"
#include "online/UrlResponse.h"
#include "tqframework/logging/Logging.h"

#include <json/json.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <thread>

namespace Backend
{
namespace
{
// The first of the two notices that a request has ended claims the exchange; the
// flag 'done' is set last, once the caller's result is written.
struct Wait
{
    std::atomic<bool> claimed{false};
    std::atomic<bool> answered{false};
    std::atomic<bool> done{false};
};
} // namespace

std::string PresentationCatalogueAddress()
{
    return ConfigManager::GetStringVariable(kPresentationCatalogueSetting);
}

std::string ViewCatalogueAddress()
{
    return ConfigManager::GetStringVariable(kViewCatalogueSetting);
}

std::string EncodePathPart(const std::string& part)
{
    // Dot segments are left as they are by the encoding, and the transfer would
    // resolve them against the path before it.
    if (part == "." || part == "..")
        return part == "." ? "%2E" : "%2E%2E";
    std::string encoded;
    WebUtils::UrlEncode(part, encoded);
    return encoded;
}

std::string ServerAppUrl(std::initializer_list<std::string> parts)
{
    std::string address = JoinUrlPath(ConfigManager::GetStringVariable(kServerAppAddressSetting), "serverApp");
    for (const std::string& part : parts)
        address += JoinUrlPath(EncodePathPart(part));
    return address;
}

std::string CompactJson(const Json::Value& document)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, document) + "\n";
}

bool IsStatusOk(const WebUtils::UrlResponse& response)
{
    return !response.IsWithdrawn() && response.GetStatusCode() == 200;
}

bool IsCompleted(const WebUtils::UrlResponse& response)
{
    return !response.IsWithdrawn() && response.IsDone();
}

bool Exchange(WebUtils::UrlRequest request, const std::function<void(const WebUtils::UrlResponse&)>& read)
{
    auto wait = std::make_shared<Wait>();
    request.SetOnWithdrawn([wait] {
        if (!wait->claimed.exchange(true))
            wait->done.store(true, std::memory_order_release);
    });
    // 'read' lives on the caller's stack, which the caller leaves only after 'done'.
    request.SetOnFinished([wait, &read](const WebUtils::UrlResponsePtr& response) {
        if (wait->claimed.exchange(true))
            return;
        if (response)
        {
            try
            {
                read(*response);
            }
            catch (const std::exception& error)
            {
                LogMessage(LogWarning, "Unreadable answer of the backend: %s", error.what());
            }
            catch (...)
            {
                LogMessage(LogWarning, "Unreadable answer of the backend");
            }
            wait->answered.store(true);
        }
        wait->done.store(true, std::memory_order_release);
    });
    WebUtils::Service::GetInstance().AddRequest(std::move(request));
    while (!wait->done.load(std::memory_order_acquire))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return wait->answered.load();
}
} // namespace Backend
