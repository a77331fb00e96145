#include "usagereporter/VersionChecker.h"

#include "online/Service.h"
#include "online/UrlRequest.h"
#include "online/UrlResponse.h"
#include "online/backend/BackendService.h"
#include "platform/messagebox/MessageBoxCheck.h"
#include "usagereporter/BuildNumber.h"

#include <json/json.h>

#include <chrono>
#include <climits>
#include <map>
#include <mutex>
#include <thread>

// What the answers write: the status (published last, with release order, so that a
// reader who sees UpdateAvailable also sees the name) and the installer name, and
// the requests still queued, which the checker's destructor withdraws.
struct VersionChecker::Shared : std::enable_shared_from_this<VersionChecker::Shared>
{
    std::atomic<int32_t> status{NoAnswerYet};
    mutable std::mutex mutex;
    std::string installerName;
    std::map<int, WebUtils::UrlRequest> pending;
    int nextId = 0;
    bool closed = false;

    // Queues the request unless the checker is gone. Its callbacks end it with Ended
    // (id) and hold the shared state, not the request; the answer is handed the
    // shared state with the response.
    template <class OnAnswer>
    void Queue(WebUtils::UrlRequest request, OnAnswer onAnswer)
    {
        const std::shared_ptr<Shared> self = shared_from_this();
        int id = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (closed)
                return;
            id = nextId++;
            pending.emplace(id, request);
        }
        request.SetOnFinished([self, id, onAnswer](WebUtils::UrlResponsePtr response) {
            self->Ended(id);
            onAnswer(*self, response);
        });
        request.SetOnWithdrawn([self, id] { self->Ended(id); });
        WebUtils::Service::GetInstance().AddRequest(request);
    }
    void Ended(int id)
    {
        std::lock_guard<std::mutex> lock(mutex);
        pending.erase(id);
    }
};

namespace
{
// Sent before the installer name is asked for, as the backend expects a pause.
constexpr auto kInstallerNameDelay = std::chrono::milliseconds(100);

// A number member through its decimal text, a text member by its leading digits.
int OfferedVersion(const Json::Value& version)
{
    if (version.isString())
        return UsageReports::LeadingDigits(version.asString());
    if (version.isIntegral())
        return version.isUInt64() && version.asUInt64() > uint64_t(INT_MAX) ? INT_MAX
               : version.isInt64() && version.asInt64() < 0                  ? 0
                                                                              : int(version.asInt64());
    if (version.isNumeric())
        return UsageReports::LeadingDigits(version.asString());
    return 0;
}
} // namespace

VersionChecker::VersionChecker(const std::string& buildText, const std::string& licenseID)
    : m_licenseId(licenseID), m_shared(std::make_shared<Shared>())
{
    m_isLocalBuild = buildText == UsageReports::kLocalBuild;
    m_buildNumber = m_isLocalBuild ? INT_MAX : UsageReports::LeadingDigits(buildText);
    CheckForUpdate();
}

VersionChecker::~VersionChecker()
{
    std::map<int, WebUtils::UrlRequest> pending;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->closed = true;
        pending.swap(m_shared->pending);
    }
    for (const auto& [id, request] : pending)
        WebUtils::Service::GetInstance().Cancel(request);
}

void VersionChecker::CheckForUpdate()
{
    WebUtils::UrlRequest request;
    request.SetMethod(WebUtils::UrlRequest::MethodGet);
    request.SetUrl(Backend::ServerAppUrl({"latestVersion"}) + "?license=" + m_licenseId +
                   "&version=" + std::to_string(m_buildNumber));
    // Offline, there is simply no answer.
    request.SetQuietFailure(true);
    const int32_t buildNumber = m_buildNumber;
    m_shared->Queue(request, [buildNumber](Shared& shared, WebUtils::UrlResponsePtr response) {
        const Json::Value answer = response ? response->GetJson() : Json::Value();
        if (!answer.isObject() || !answer.isMember("version"))
        {
            shared.status.store(NoVersionInAnswer, std::memory_order_release);
            return;
        }
        if (OfferedVersion(answer["version"]) <= buildNumber)
        {
            shared.status.store(UpToDate, std::memory_order_release);
            return;
        }
        WebUtils::UrlRequest next;
        next.SetMethod(WebUtils::UrlRequest::MethodGet);
        next.SetUrl(Backend::ServerAppUrl({"getInstallerName"}));
        next.SetQuietFailure(true);
        std::this_thread::sleep_for(kInstallerNameDelay);
        shared.Queue(next, [](Shared& owner, WebUtils::UrlResponsePtr nameResponse) {
            const Json::Value named = nameResponse ? nameResponse->GetJson() : Json::Value();
            if (!named.isObject() || !named.isMember("fileName"))
                return;
            {
                std::lock_guard<std::mutex> lock(owner.mutex);
                owner.installerName = named["fileName"].isString() ? named["fileName"].asString() : std::string();
            }
            owner.status.store(UpdateAvailable, std::memory_order_release);
        });
    });
}

int32_t VersionChecker::AskShouldUpdate()
{
    TQ::Platform::MessageBoxRequest request;
    request.text = "A new version of Zovista is available. Would you like to install it now?";
    request.caption = "Update Available";
    request.buttons = TQ::Platform::MessageBoxButtons::YesNo;
    request.icon = TQ::Platform::MessageBoxIcon::Information;
    return TQ::Platform::MessageBoxCheck(request, 1, kQuestionValueName);
}

int32_t VersionChecker::IsUpdateAvailable() const
{
    return m_shared->status.load(std::memory_order_acquire);
}

std::string VersionChecker::GetUpdateInstallerName() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->installerName;
}
