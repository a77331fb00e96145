#pragma once

#include "cloudcompute/CloudXRConcierge.h"
#include "vrselector/VRSelectorServices.h"

// The VR selector's view of the cloud-rendering status reporter.
class SelectorConcierge : public ISelectorConcierge
{
public:
    explicit SelectorConcierge(CloudXRConcierge& concierge) : m_concierge(concierge) {}

    void SetErrorMessage(const std::string& message) override { m_concierge.SetErrorMessage(message); }
    void SendMacAddress() override { m_concierge.SendMacAddress(); }
    void SendStatus(Status status) override { m_concierge.SendStatus(static_cast<int32_t>(status)); }
    void SetResetKey(const std::string& key) override { m_concierge.SetResetKey(key); }

private:
    CloudXRConcierge& m_concierge;
};
