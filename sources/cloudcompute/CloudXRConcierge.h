#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Platform
{
class INetworkAdapters;
}

// Reports this machine, when it serves a remote headset as a cloud-rendering server,
// to the maker's concierge: its network hardware address once, then whether it is
// launching, ready, active or stale. Each report is one POST without a body queued
// on the HTTP service; its answer is not read. Called on the frame thread.
class CloudXRConcierge
{
public:
    // The concierge's base address ("https://...", no trailing "/").
    static constexpr const char* kAddressSetting = "cloudRenderingConciergeAddress";

    enum ServerStatus : int32_t
    {
        Launching = 0,
        Ready = 1,
        Active = 2,
        Stale = 3,
    };

    // Reads the machine's own adapter list.
    CloudXRConcierge();
    explicit CloudXRConcierge(std::shared_ptr<const Platform::INetworkAdapters> adapters);
    ~CloudXRConcierge();

    CloudXRConcierge(const CloudXRConcierge&) = delete;
    CloudXRConcierge& operator=(const CloudXRConcierge&) = delete;

    // Posts the first network adapter's hardware address, "0A:1B:2C:3D:4E:5F"; an
    // empty segment when the machine has none.
    void SendMacAddress();
    // Posts "Launching", "Ready", "Active", or "Stale" for any other code.
    void SendStatus(int32_t status);
    void SetErrorMessage(const std::string& message);
    void SetResetKey(const std::string& key);

    // The word a status code is sent as.
    static const char* StatusWord(int32_t status);

private:
    void Post(const char* endpoint, const std::string& segment) const;

    std::string m_errorMessage;
    std::string m_resetKey;
    std::shared_ptr<const Platform::INetworkAdapters> m_adapters;
};
