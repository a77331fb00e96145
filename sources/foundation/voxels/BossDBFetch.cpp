#include "foundation/voxels/BossDBFetch.h"

#include "online/Service.h"
#include "online/UrlRequest.h"
#include "online/UrlResponse.h"
#include "tqframework/logging/Logging.h"

#include <json/json.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace BossDBFetch
{
namespace
{
// What the worker hands over to the waiting caller.
struct Handover
{
    std::mutex mutex;
    std::condition_variable finished;
    bool over = false;
    WebUtils::UrlResponsePtr response;
};

void Finish(const std::shared_ptr<Handover>& handover, WebUtils::UrlResponsePtr response)
{
    std::lock_guard lock(handover->mutex);
    handover->response = std::move(response);
    handover->over = true;
    handover->finished.notify_all();
}

std::string FailureText(const WebUtils::UrlResponse& response, const Json::Value& json)
{
    std::string text;
    if (json.isObject() && json.isMember("message"))
        text = json["message"].isString() ? json["message"].asString() : json["message"].toStyledString();
    else
        text = std::to_string(response.GetStatusCode());
    return text.empty() ? "Not connected to a network or bad request" : text;
}

// Runs the request and waits for its end; null when it was withdrawn unrun.
WebUtils::UrlResponsePtr Run(const std::string& url, const std::string& token, const std::string& accept)
{
    WebUtils::UrlRequest request;
    request.SetMethod(WebUtils::UrlRequest::MethodGet);
    request.SetUrl(url);
    request.AddHeader("Authorization", "Token " + token);
    if (!accept.empty())
        request.AddHeader("Accept", accept);

    auto handover = std::make_shared<Handover>();
    request.SetOnFinished([handover](WebUtils::UrlResponsePtr response) { Finish(handover, std::move(response)); });
    request.SetOnWithdrawn([handover] { Finish(handover, nullptr); });
    WebUtils::Service::GetInstance().AddRequest(request);

    std::unique_lock lock(handover->mutex);
    handover->finished.wait(lock, [&] { return handover->over; });
    return handover->response;
}

const char* const kWithdrawn = "The request was withdrawn before it ran";
} // namespace

Answer Get(const std::string& url, const std::string& token, const std::string& accept)
{
    const WebUtils::UrlResponsePtr response = Run(url, token, accept);
    Answer answer;
    if (!response)
    {
        answer.failure = kWithdrawn;
        return answer;
    }
    answer.done = response->IsDone();
    if (answer.done)
    {
        response->GetDataAsString(answer.body);
        return answer;
    }
    const Json::Value json = response->GetJson();
    answer.failure = FailureText(*response, json);
    answer.errorCode = response->GetStatusCode();
    if (json.isObject() && json["code"].isIntegral())
        answer.errorCode = json["code"].asInt();
    return answer;
}

bool GetJson(const std::string& url, const std::string& token, Json::Value& value)
{
    value = Json::Value();
    const WebUtils::UrlResponsePtr response = Run(url, token, "");
    if (!response || !response->IsDone())
    {
        const std::string failure = response ? FailureText(*response, response->GetJson()) : kWithdrawn;
        LogMessage(LogWarning, "%s", failure.c_str());
        ZVLOG_LOCATION();
        return false;
    }
    value = response->GetJson();
    return true;
}
} // namespace BossDBFetch
