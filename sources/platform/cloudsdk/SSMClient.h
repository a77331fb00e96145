#pragma once

#include "platform/cloudsdk/ServiceClient.h"

#include <map>
#include <string>
#include <vector>

namespace CloudSdk
{
// A command for instances: the document to run and its parameters, each a list of texts.
struct SendCommandRequest
{
    std::vector<std::string> instanceIds;
    std::string documentName;
    std::map<std::string, std::vector<std::string>> parameters;
};

// The systems-manager service's operations that the engine uses, each one signed
// call of its JSON interface on the calling thread.
class SSMClient : public ServiceClient
{
public:
    SSMClient(Credentials credentials, ClientConfiguration config);

    // The id the service gave the accepted command.
    Outcome<std::string> SendCommand(const SendCommandRequest& request) const;

    // The JSON document of a command.
    static std::string CommandBody(const SendCommandRequest& request);
    // "{"__type": "...#Code", "message": "..."}"; anything else gives the layer's name
    // for a malformed answer and no message.
    static CloudError ParseErrorAnswer(const std::string& json);
};
} // namespace CloudSdk
