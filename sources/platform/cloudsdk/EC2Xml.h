#pragma once

#include "platform/cloudsdk/Outcome.h"

#include <string>
#include <vector>

namespace CloudSdk
{
// One instance of a listing: its id and the name of its state ("pending",
// "running", "stopping", "stopped", ...) as the service spells it.
struct EC2Instance
{
    std::string instanceId;
    std::string stateName;
};

// The instances of every reservation, in the answer's order.
struct DescribeInstancesResult
{
    std::vector<EC2Instance> instances;
};

// The instance service's answers as XML. Each parser fails on text that is not XML,
// has another root element or lacks an element it needs.

// "<Response><Errors><Error><Code/><Message/></Error></Errors></Response>"; anything
// else gives the layer's name for a malformed answer and no message.
CloudError ParseEC2ErrorAnswer(const std::string& xml);
Outcome<DescribeInstancesResult> ParseDescribeInstances(const std::string& xml);
// A start or stop answer, whose root element is the action's name and "Response".
Outcome<NoResult> ParseInstanceStateChange(const std::string& xml, const std::string& action);
} // namespace CloudSdk
