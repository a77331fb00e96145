#include "platform/cloudsdk/EC2Client.h"

#include <utility>

namespace CloudSdk
{
EC2Client::EC2Client(Credentials credentials, ClientConfiguration config)
    : ServiceClient(std::move(credentials), std::move(config))
{
}

std::string EC2Client::FormBody(const std::string& action,
                                const std::vector<std::pair<std::string, std::string>>& parameters)
{
    std::string body = "Action=" + UriEncode(action, false) + "&Version=" + kApiVersion;
    for (const auto& [name, value] : parameters)
        body += "&" + UriEncode(name, false) + "=" + UriEncode(value, false);
    return body;
}

Outcome<RestAnswer> EC2Client::Call(const std::string& action,
                                    const std::vector<std::pair<std::string, std::string>>& parameters) const
{
    RestRequest rest;
    rest.service = "ec2";
    rest.method = "POST";
    rest.headers = {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}};
    rest.body = FormBody(action, parameters);
    rest.errorReader = ParseEC2ErrorAnswer;
    return Send(rest);
}

Outcome<DescribeInstancesResult> EC2Client::DescribeInstances(const std::vector<EC2Filter>& filters) const
{
    std::vector<std::pair<std::string, std::string>> parameters;
    for (size_t f = 0; f < filters.size(); ++f)
    {
        const std::string prefix = "Filter." + std::to_string(f + 1);
        parameters.emplace_back(prefix + ".Name", filters[f].name);
        for (size_t v = 0; v < filters[f].values.size(); ++v)
            parameters.emplace_back(prefix + ".Value." + std::to_string(v + 1), filters[f].values[v]);
    }
    const Outcome<RestAnswer> answer = Call("DescribeInstances", parameters);
    if (!answer.IsSuccess())
        return answer.GetError();
    return ParseDescribeInstances(answer.GetResult().body);
}

Outcome<NoResult> EC2Client::ChangeState(const std::string& action, const std::vector<std::string>& instanceIds) const
{
    if (instanceIds.empty())
        return CloudError{kInvalidRequest, "No instance given", 0};
    std::vector<std::pair<std::string, std::string>> parameters;
    for (size_t i = 0; i < instanceIds.size(); ++i)
        parameters.emplace_back("InstanceId." + std::to_string(i + 1), instanceIds[i]);
    const Outcome<RestAnswer> answer = Call(action, parameters);
    if (!answer.IsSuccess())
        return answer.GetError();
    return ParseInstanceStateChange(answer.GetResult().body, action);
}

Outcome<NoResult> EC2Client::StartInstances(const std::vector<std::string>& instanceIds) const
{
    return ChangeState("StartInstances", instanceIds);
}

Outcome<NoResult> EC2Client::StopInstances(const std::vector<std::string>& instanceIds) const
{
    return ChangeState("StopInstances", instanceIds);
}
} // namespace CloudSdk
