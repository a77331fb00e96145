#pragma once

#include "platform/cloudsdk/EC2Xml.h"
#include "platform/cloudsdk/ServiceClient.h"

#include <string>
#include <vector>

namespace CloudSdk
{
// One filter of a listing: a name such as "tag:UserID" and the values it accepts.
struct EC2Filter
{
    std::string name;
    std::vector<std::string> values;
};

// The instance service's operations that the engine uses, each one signed call of
// its query interface (a form posted to the service's root) on the calling thread.
class EC2Client : public ServiceClient
{
public:
    // The interface version the calls are written for.
    static constexpr const char* kApiVersion = "2016-11-15";

    EC2Client(Credentials credentials, ClientConfiguration config);

    // The first page of the instances that pass every filter.
    Outcome<DescribeInstancesResult> DescribeInstances(const std::vector<EC2Filter>& filters) const;
    Outcome<NoResult> StartInstances(const std::vector<std::string>& instanceIds) const;
    Outcome<NoResult> StopInstances(const std::vector<std::string>& instanceIds) const;

    // The form of one call: "Action", "Version" and the parameters, each encoded.
    static std::string FormBody(const std::string& action,
                                const std::vector<std::pair<std::string, std::string>>& parameters);

private:
    Outcome<RestAnswer> Call(const std::string& action,
                             const std::vector<std::pair<std::string, std::string>>& parameters) const;
    Outcome<NoResult> ChangeState(const std::string& action, const std::vector<std::string>& instanceIds) const;
};
} // namespace CloudSdk
