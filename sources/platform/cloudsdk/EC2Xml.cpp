#include "platform/cloudsdk/EC2Xml.h"

#include <pugixml.hpp>

namespace CloudSdk
{
namespace
{
CloudError MalformedEC2Answer(const std::string& what)
{
    return CloudError{kMalformedAnswer, "Malformed answer from the instance service: " + what, 0};
}

bool LoadEC2Xml(const std::string& xml, pugi::xml_document& document)
{
    return document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
}
} // namespace

CloudError ParseEC2ErrorAnswer(const std::string& xml)
{
    pugi::xml_document document;
    if (!LoadEC2Xml(xml, document))
        return CloudError{kMalformedAnswer, "", 0};
    const pugi::xml_node error = document.child("Response").child("Errors").child("Error");
    const pugi::xml_node code = error.child("Code");
    if (!code || !*code.text().get())
        return CloudError{kMalformedAnswer, "", 0};
    return CloudError{code.text().get(), error.child("Message").text().get(), 0};
}

Outcome<DescribeInstancesResult> ParseDescribeInstances(const std::string& xml)
{
    pugi::xml_document document;
    if (!LoadEC2Xml(xml, document))
        return MalformedEC2Answer("not XML");
    const pugi::xml_node root = document.child("DescribeInstancesResponse");
    if (!root)
        return MalformedEC2Answer("no DescribeInstancesResponse");
    DescribeInstancesResult result;
    // A listing without reservations has an empty (or no) reservation set.
    for (const pugi::xml_node reservation : root.child("reservationSet").children("item"))
    {
        for (const pugi::xml_node instance : reservation.child("instancesSet").children("item"))
        {
            EC2Instance entry;
            entry.instanceId = instance.child("instanceId").text().get();
            entry.stateName = instance.child("instanceState").child("name").text().get();
            if (entry.instanceId.empty())
                return MalformedEC2Answer("an instance without an id");
            result.instances.push_back(std::move(entry));
        }
    }
    return result;
}

Outcome<NoResult> ParseInstanceStateChange(const std::string& xml, const std::string& action)
{
    pugi::xml_document document;
    if (!LoadEC2Xml(xml, document))
        return MalformedEC2Answer("not XML");
    if (!document.child((action + "Response").c_str()))
        return MalformedEC2Answer("no " + action + "Response");
    return NoResult{};
}
} // namespace CloudSdk
