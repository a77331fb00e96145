#include "cloudcompute/CloudXRConcierge.h"

#include "configsettings/ConfigManager.h"
#include "online/JoinUrlPath.h"
#include "online/Service.h"
#include "online/UrlRequest.h"
#include "platform/netadapters/NetworkAdapters.h"
#include "tqframework/logging/Logging.h"

#include <cstdio>
#include <optional>
#include <utility>

CloudXRConcierge::CloudXRConcierge() : CloudXRConcierge(std::make_shared<Platform::SystemNetworkAdapters>()) {}

CloudXRConcierge::CloudXRConcierge(std::shared_ptr<const Platform::INetworkAdapters> adapters)
    : m_adapters(std::move(adapters))
{
}

CloudXRConcierge::~CloudXRConcierge() = default;

const char* CloudXRConcierge::StatusWord(int32_t status)
{
    switch (status)
    {
    case Launching: return "Launching";
    case Ready: return "Ready";
    case Active: return "Active";
    default: return "Stale";
    }
}

void CloudXRConcierge::Post(const char* endpoint, const std::string& segment) const
{
    WebUtils::UrlRequest request;
    request.SetMethod(WebUtils::UrlRequest::MethodPost);
    request.SetUrl(JoinUrlPath(ConfigManager::GetStringVariable(kAddressSetting), "serverApp", endpoint, segment));
    WebUtils::Service::GetInstance().AddRequest(request);
}

void CloudXRConcierge::SendMacAddress()
{
    std::string text;
    const std::optional<Platform::HardwareAddress> address =
        m_adapters ? Platform::FirstHardwareAddress(*m_adapters) : std::nullopt;
    if (address)
    {
        char buffer[18];
        std::snprintf(buffer, sizeof buffer, "%02X:%02X:%02X:%02X:%02X:%02X", (*address)[0], (*address)[1],
                      (*address)[2], (*address)[3], (*address)[4], (*address)[5]);
        text = buffer;
    }
    else
        LogMessage(LogWarning, "No network adapter with a hardware address; the concierge gets an empty one");
    Post("acceptMacAddress", text);
}

void CloudXRConcierge::SendStatus(int32_t status)
{
    Post("acceptServerStatus", StatusWord(status));
}

void CloudXRConcierge::SetErrorMessage(const std::string& message)
{
    LogMessage(LogInfo, "setting error message - %s", message.c_str());
    m_errorMessage = message;
}

void CloudXRConcierge::SetResetKey(const std::string& key)
{
    // The key is a secret of the session: the line says that it was dropped, never what it was.
    if (!m_resetKey.empty() && key.empty())
    {
        LogMessage(LogError, "reset key: %s", "<redacted>");
        ZVLOG_LOCATION();
    }
    m_resetKey = key;
}
