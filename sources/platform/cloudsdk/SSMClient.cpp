#include "platform/cloudsdk/SSMClient.h"

#include <json/json.h>

#include <memory>
#include <sstream>
#include <utility>

namespace CloudSdk
{
namespace
{
bool ReadSsmJson(const std::string& text, Json::Value& document)
{
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &document, &errors) && document.isObject();
}

std::string MemberText(const Json::Value& document, const char* first, const char* second)
{
    for (const char* name : {first, second})
        if (document.isMember(name) && document[name].isString())
            return document[name].asString();
    return {};
}
} // namespace

SSMClient::SSMClient(Credentials credentials, ClientConfiguration config)
    : ServiceClient(std::move(credentials), std::move(config))
{
}

std::string SSMClient::CommandBody(const SendCommandRequest& request)
{
    Json::Value document(Json::objectValue);
    Json::Value ids(Json::arrayValue);
    for (const std::string& id : request.instanceIds)
        ids.append(id);
    document["InstanceIds"] = ids;
    document["DocumentName"] = request.documentName;
    Json::Value parameters(Json::objectValue);
    for (const auto& [name, values] : request.parameters)
    {
        Json::Value list(Json::arrayValue);
        for (const std::string& value : values)
            list.append(value);
        parameters[name] = list;
    }
    document["Parameters"] = parameters;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, document);
}

CloudError SSMClient::ParseErrorAnswer(const std::string& json)
{
    Json::Value document;
    if (!ReadSsmJson(json, document))
        return CloudError{kMalformedAnswer, "", 0};
    std::string code = MemberText(document, "__type", "code");
    // The type may carry the service's namespace in front of the code.
    const size_t hash = code.rfind('#');
    if (hash != std::string::npos)
        code = code.substr(hash + 1);
    if (code.empty())
        return CloudError{kMalformedAnswer, "", 0};
    return CloudError{code, MemberText(document, "message", "Message"), 0};
}

Outcome<std::string> SSMClient::SendCommand(const SendCommandRequest& request) const
{
    if (request.instanceIds.empty() || request.documentName.empty())
        return CloudError{kInvalidRequest, "A command needs an instance and a document", 0};
    RestRequest rest;
    rest.service = "ssm";
    rest.method = "POST";
    rest.headers = {{"Content-Type", "application/x-amz-json-1.1"}, {"X-Amz-Target", "AmazonSSM.SendCommand"}};
    rest.body = CommandBody(request);
    rest.errorReader = &SSMClient::ParseErrorAnswer;
    const Outcome<RestAnswer> answer = Send(rest);
    if (!answer.IsSuccess())
        return answer.GetError();
    Json::Value document;
    if (!ReadSsmJson(answer.GetResult().body, document) || !document["Command"].isObject())
        return CloudError{kMalformedAnswer, "Malformed answer from the systems-manager service: no command", 0};
    return MemberText(document["Command"], "CommandId", "CommandId");
}
} // namespace CloudSdk
