#include "ComputeStandIns.h"

#include <json/json.h>

#include <memory>
#include <sstream>

namespace
{
std::multimap<std::string, std::string> DecodeForm(const std::string& body)
{
    std::multimap<std::string, std::string> form;
    std::stringstream items(body);
    std::string item;
    while (std::getline(items, item, '&'))
    {
        const size_t equals = item.find('=');
        form.emplace(ZvTest::UrlDecode(item.substr(0, equals)),
                     equals == std::string::npos ? std::string() : ZvTest::UrlDecode(item.substr(equals + 1)));
    }
    return form;
}

std::string FormValue(const std::multimap<std::string, std::string>& form, const std::string& name)
{
    const auto found = form.find(name);
    return found == form.end() ? std::string() : found->second;
}

std::string EscapeXmlText(const std::string& text)
{
    std::string out;
    for (const char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string CompactJsonText(const Json::Value& value)
{
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, value);
}

ZvTest::HttpReply Reply(int status, const std::string& body, const std::string& type)
{
    ZvTest::HttpReply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = type;
    return reply;
}
} // namespace

ComputeStandIns::ComputeStandIns()
{
    m_instances.HandleOthers([this](const ZvTest::HttpExchange& exchange) { return Serve("ec2", exchange); });
    m_commands.HandleOthers([this](const ZvTest::HttpExchange& exchange) { return Serve("ssm", exchange); });
}

void ComputeStandIns::AcceptKey(const std::string& accessKey, const std::string& secretKey,
                                const std::string& sessionToken)
{
    std::lock_guard lock(m_mutex);
    m_keys.push_back(ZvTest::SigningKey{accessKey, secretKey, sessionToken, "us-east-2", ""});
}

void ComputeStandIns::AddReservation(const std::vector<Instance>& instances)
{
    std::lock_guard lock(m_mutex);
    m_reservations.push_back(instances);
}

void ComputeStandIns::FailNext(int count, const std::string& code)
{
    std::lock_guard lock(m_mutex);
    m_failCount = count;
    m_failCode = code;
}

void ComputeStandIns::AnswerNextWith(const ZvTest::HttpReply& reply)
{
    std::lock_guard lock(m_mutex);
    m_hasNextAnswer = true;
    m_nextAnswer = reply;
}

std::vector<ComputeStandIns::Seen> ComputeStandIns::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_seen;
}

size_t ComputeStandIns::Count(const std::string& service) const
{
    size_t count = 0;
    for (const Seen& seen : Requests())
        count += seen.service == service ? 1 : 0;
    return count;
}

ZvTest::HttpReply ComputeStandIns::Error(const std::string& service, int status, const std::string& code,
                                         const std::string& message)
{
    if (service == "ssm")
    {
        Json::Value error;
        error["__type"] = "com.amazonaws.ssm#" + code;
        error["message"] = message;
        return Reply(status, CompactJsonText(error), "application/x-amz-json-1.1");
    }
    return Reply(status,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Response><Errors><Error><Code>" + EscapeXmlText(code) +
                     "</Code><Message>" + EscapeXmlText(message) +
                     "</Message></Error></Errors><RequestID>r-1</RequestID></Response>",
                 "text/xml;charset=UTF-8");
}

bool ComputeStandIns::Known(const std::string& id) const
{
    for (const auto& reservation : m_reservations)
        for (const Instance& instance : reservation)
            if (instance.id == id)
                return true;
    return false;
}

ZvTest::HttpReply ComputeStandIns::Serve(const std::string& service, const ZvTest::HttpExchange& exchange)
{
    std::lock_guard lock(m_mutex);
    Seen seen{service, exchange, false, {}};
    std::string why = "no accepted key";
    for (ZvTest::SigningKey key : m_keys)
    {
        key.service = service;
        if (ZvTest::VerifySignatureV4(exchange, key, why))
        {
            seen.signatureValid = true;
            break;
        }
    }
    if (service == "ec2")
        seen.form = DecodeForm(exchange.body);
    m_seen.push_back(seen);
    if (!seen.signatureValid)
        return Error(service, 403, "SignatureDoesNotMatch",
                     "The request signature we calculated does not match the signature you provided (" + why + ")");
    if (m_failCount > 0)
    {
        --m_failCount;
        return Error(service, 400, m_failCode, m_failCode + " scripted by the test");
    }
    if (m_hasNextAnswer)
    {
        m_hasNextAnswer = false;
        return m_nextAnswer;
    }
    return service == "ec2" ? AnswerInstances(seen.form) : AnswerCommand(exchange);
}

ZvTest::HttpReply ComputeStandIns::AnswerInstances(const std::multimap<std::string, std::string>& form)
{
    const std::string action = FormValue(form, "Action");
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + action +
                             "Response xmlns=\"http://ec2.amazonaws.com/doc/2016-11-15/\"><requestId>q-1</requestId>";
    const std::string tail = "</" + action + "Response>";
    if (FormValue(form, "Version") != "2016-11-15")
        return Error("ec2", 400, "InvalidParameterValue", "Unsupported version");
    if (action == "DescribeInstances")
    {
        if (form.count("Filter.1.Name") != 1 || FormValue(form, "Filter.1.Name") != "tag:UserID" ||
            form.count("Filter.2.Name") != 0)
            return Error("ec2", 400, "InvalidParameterValue", "Unexpected filters");
        const std::string user = FormValue(form, "Filter.1.Value.1");
        std::string body = head + "<reservationSet>";
        for (const auto& reservation : m_reservations)
        {
            std::string items;
            for (const Instance& instance : reservation)
                if (instance.userTag == user)
                    items += "<item><instanceId>" + EscapeXmlText(instance.id) +
                             "</instanceId><imageId>ami-1</imageId><instanceState><code>16</code><name>" +
                             EscapeXmlText(instance.state) + "</name></instanceState></item>";
            if (!items.empty())
                body += "<item><reservationId>r-1</reservationId><ownerId>1</ownerId><instancesSet>" + items +
                        "</instancesSet></item>";
        }
        return Reply(200, body + "</reservationSet>" + tail, "text/xml;charset=UTF-8");
    }
    if (action == "StartInstances" || action == "StopInstances")
    {
        const std::string id = FormValue(form, "InstanceId.1");
        if (form.count("InstanceId.1") != 1 || form.count("InstanceId.2") != 0)
            return Error("ec2", 400, "MissingParameter", "One instance id expected");
        if (!Known(id))
            return Error("ec2", 400, "InvalidInstanceID.NotFound", "The instance ID '" + id + "' does not exist");
        return Reply(200,
                     head + "<instancesSet><item><instanceId>" + EscapeXmlText(id) +
                         "</instanceId></item></instancesSet>" + tail,
                     "text/xml;charset=UTF-8");
    }
    return Error("ec2", 400, "InvalidAction", "The action " + action + " is not valid for this web service.");
}

ZvTest::HttpReply ComputeStandIns::AnswerCommand(const ZvTest::HttpExchange& exchange)
{
    if (exchange.Header("X-Amz-Target") != "AmazonSSM.SendCommand")
        return Error("ssm", 400, "UnknownOperationException", "Unknown operation");
    Json::Value request;
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(exchange.body.data(), exchange.body.data() + exchange.body.size(), &request, &errors) ||
        !request.isObject() || !request["InstanceIds"].isArray() || request["InstanceIds"].size() != 1)
        return Error("ssm", 400, "SerializationException", "Bad request body");
    const std::string id = request["InstanceIds"][0].asString();
    if (!Known(id))
        return Error("ssm", 400, "InvalidInstanceId", "Instances [[" + id + "]] not in a valid state for account");
    Json::Value answer;
    answer["Command"]["CommandId"] = "cmd-" + std::to_string(++m_commandsRun);
    answer["Command"]["DocumentName"] = request["DocumentName"];
    answer["Command"]["Status"] = "Pending";
    return Reply(200, CompactJsonText(answer), "application/x-amz-json-1.1");
}
