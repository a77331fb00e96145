#pragma once

#include <string>
#include <utility>

namespace CloudSdk
{
// Why a request failed: the store's error code (for example "ExpiredToken",
// "NoSuchKey"), or the layer's own name for a failure that never reached an answer.
struct CloudError
{
    std::string exceptionName;
    std::string message;
    // The answer's HTTP status; 0 when there was no answer.
    int httpStatus = 0;

    const std::string& GetExceptionName() const { return exceptionName; }
    const std::string& GetMessage() const { return message; }
};

// Names of the failures the layer itself reports.
constexpr const char* kNetworkError = "NetworkConnection";
constexpr const char* kMalformedAnswer = "MalformedAnswer";
constexpr const char* kAnswerTooLarge = "AnswerTooLarge";
constexpr const char* kLocalFileError = "LocalFile";
constexpr const char* kInvalidRequest = "InvalidRequest";
constexpr const char* kCancelled = "Cancelled";

// The result of one request: its result on success, its error otherwise.
template <class Result>
class Outcome
{
public:
    Outcome(Result result) : m_success(true), m_result(std::move(result)) {}
    Outcome(CloudError error) : m_success(false), m_error(std::move(error)) {}

    bool IsSuccess() const { return m_success; }
    const Result& GetResult() const { return m_result; }
    const CloudError& GetError() const { return m_error; }

private:
    bool m_success = false;
    Result m_result{};
    CloudError m_error;
};

// What a request without a result of its own gives on success.
struct NoResult
{
};
} // namespace CloudSdk
