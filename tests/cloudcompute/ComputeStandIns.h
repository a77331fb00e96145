#pragma once

#include "support/http/LoopbackHttpServer.h"
#include "support/http/SignatureV4.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

// The instance service (its query interface, XML answers) and the command service
// (its JSON interface) on the loopback. Every request's signature is computed again
// for one of the accepted keys, and a mismatch is refused as the real services do.
class ComputeStandIns
{
public:
    struct Instance
    {
        std::string id;
        std::string state;
        // The value of the instance's tag "UserID".
        std::string userTag;
    };

    // What arrived: the service ("ec2" or "ssm"), the exchange, whether its signature
    // held for an accepted key, and the decoded form of an instance-service call.
    struct Seen
    {
        std::string service;
        ZvTest::HttpExchange exchange;
        bool signatureValid = false;
        std::multimap<std::string, std::string> form;
    };

    ComputeStandIns();

    std::string InstanceEndpoint() const { return m_instances.Url(""); }
    std::string CommandEndpoint() const { return m_commands.Url(""); }

    // Requests signed for any of these keys' credentials are accepted.
    void AcceptKey(const std::string& accessKey, const std::string& secretKey, const std::string& sessionToken);
    // Instances of one reservation, in the order the listing gives them.
    void AddReservation(const std::vector<Instance>& instances);
    // The next count requests (to either service) fail with that error code.
    void FailNext(int count, const std::string& code);
    // The next answer of either service is this one instead.
    void AnswerNextWith(const ZvTest::HttpReply& reply);

    std::vector<Seen> Requests() const;
    size_t Count(const std::string& service) const;

private:
    ZvTest::HttpReply Serve(const std::string& service, const ZvTest::HttpExchange& exchange);
    ZvTest::HttpReply AnswerInstances(const std::multimap<std::string, std::string>& form);
    ZvTest::HttpReply AnswerCommand(const ZvTest::HttpExchange& exchange);
    bool Known(const std::string& id) const;
    static ZvTest::HttpReply Error(const std::string& service, int status, const std::string& code,
                                   const std::string& message);

    mutable std::mutex m_mutex;
    std::vector<ZvTest::SigningKey> m_keys;
    std::vector<std::vector<Instance>> m_reservations;
    int m_failCount = 0;
    std::string m_failCode;
    bool m_hasNextAnswer = false;
    ZvTest::HttpReply m_nextAnswer;
    std::vector<Seen> m_seen;
    int m_commandsRun = 0;
    // Last: they stop before the members above go.
    ZvTest::LoopbackHttpServer m_instances;
    ZvTest::LoopbackHttpServer m_commands;
};
