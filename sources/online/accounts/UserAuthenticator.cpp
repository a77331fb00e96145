#include "online/accounts/UserAuthenticator.h"

#include "configsettings/ConfigManager.h"
#include "hostcallback/HostCallback.h"
#include "misc/Base64.h"
#include "online/JoinUrlPath.h"
#include "online/accounts/SealedCredentialsFile.h"
#include "online/backend/BackendService.h"
#include "online/Service.h"
#include "online/UrlEncode.h"
#include "online/UrlRequest.h"
#include "online/UrlResponse.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace
{
constexpr const char* kJsonApi = "application/vnd.api+json";

std::string Setting(const char* name)
{
    return ConfigManager::GetStringVariable(name);
}

std::string AccountBase()
{
    return Setting(UserAuthenticator::kAccountServiceSetting) + "/v1/accounts/" +
           Setting(UserAuthenticator::kAccountIdSetting);
}

std::string Encoded(const std::string& part)
{
    std::string encoded;
    WebUtils::UrlEncode(part, encoded);
    return encoded;
}

// A member as text: empty when missing, and empty when it is an array or an object,
// which has no text form.
std::string Text(const Json::Value& document, const char* name)
{
    if (!document.isObject())
        return {};
    const Json::Value& member = document[name];
    if (member.isNull() || member.isArray() || member.isObject())
        return {};
    return member.asString();
}

WebUtils::UrlRequest Post(const std::string& address)
{
    WebUtils::UrlRequest request;
    request.SetUrl(address);
    request.SetMethod(WebUtils::UrlRequest::MethodPost);
    request.AddHeader("Accept", kJsonApi);
    return request;
}

WebUtils::UrlRequest PostDocument(const std::string& address, const Json::Value& document)
{
    WebUtils::UrlRequest request = Post(address);
    request.AddHeader("Content-Type", kJsonApi);
    request.SetData(Backend::CompactJson(document));
    return request;
}

// Queues the request and blocks in 100 ms steps until its answer has been read, or
// until the service withdraws it unrun.
void RunExchange(WebUtils::UrlRequest request, const std::function<void(const Json::Value&)>& readAnswer)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    request.SetOnWithdrawn([done] { done->store(true); });
    request.SetOnFinished([done, &readAnswer](const WebUtils::UrlResponsePtr& response) {
        try
        {
            readAnswer(response ? response->GetJson() : Json::Value());
        }
        catch (const std::exception& error)
        {
            LogMessage(LogWarning, "Unreadable answer of the account service: %s", error.what());
        }
        done->store(true);
    });
    WebUtils::Service::GetInstance().AddRequest(std::move(request));
    while (!done->load())
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// An account-service answer refuses when its "errors" member is present and not empty.
bool HasErrors(const Json::Value& answer)
{
    return answer.isObject() && answer.isMember("errors") && !answer["errors"].empty();
}

// The "code" of the first entry of "errors"; empty when there is none.
std::string FirstErrorCode(const Json::Value& answer)
{
    const Json::Value& errors = answer["errors"];
    if (!errors.isArray() || errors.empty())
        return {};
    return Text(errors[0], "code");
}

void TransferText(TQSerialisation::Stream& stream, std::string& text)
{
    TQSerialisation::Transfer(stream, text);
}

void TransferSet(TQSerialisation::Stream& stream, UserAuthenticator::AWSCredentials& set)
{
    TransferText(stream, set.awsTokenID);
    TransferText(stream, set.awsTokenSecret);
    TransferText(stream, set.awsTokenExpiration);
    TransferText(stream, set.awsSessionToken);
    TransferText(stream, set.awsRoleID);
}

// The record in file order: adminID follows role.
void TransferRecord(TQSerialisation::Stream& stream, UserAuthenticator::UserCredentials& record)
{
    TQSerialisation::Transfer(stream, record.version);
    TransferText(stream, record.email);
    TransferText(stream, record.userToken);
    TransferText(stream, record.userTokenExpiration);
    TransferSet(stream, record.ec2_ssm_creds);
    TransferSet(stream, record.dydb_s3_creds);
    TransferText(stream, record.firstName);
    TransferText(stream, record.lastName);
    TransferText(stream, record.role);
    TransferText(stream, record.adminID);
    uint8_t remember = record.rememberMe ? 1 : 0;
    TQSerialisation::Transfer(stream, remember);
    if (stream.IsReading() && remember > 1)
        throw std::runtime_error("remember-me flag is not 0 or 1");
    record.rememberMe = remember == 1;
}

const WebUtils::SealedCredentialsFile& CredentialsFile()
{
    static const WebUtils::SealedCredentialsFile file(UserAuthenticator::kCredentialsFile);
    return file;
}
} // namespace

UserAuthenticator::UserAuthenticator()
{
    LoadRemembered();
}

UserAuthenticator::~UserAuthenticator() = default;

void UserAuthenticator::LoadRemembered()
{
    std::string bytes;
    const auto loaded = CredentialsFile().Load(bytes);
    if (loaded == WebUtils::SealedCredentialsFile::LoadResult::Missing)
        return;
    UserCredentials record;
    if (loaded == WebUtils::SealedCredentialsFile::LoadResult::Rejected || !ReadCredentials(bytes, record))
    {
        // An unreadable remembered user is forgotten; the engine starts logged out.
        LogMessage(LogWarning, "The remembered user's credentials cannot be read; starting logged out");
        CredentialsFile().Remove();
        return;
    }
    m_credentials = std::move(record);
    // A file left in the clear by an older install is sealed at once.
    if (loaded == WebUtils::SealedCredentialsFile::LoadResult::Plain)
        Remember();

    if (IsExpired(m_credentials.ec2_ssm_creds.awsTokenExpiration) ||
        IsExpired(m_credentials.dydb_s3_creds.awsTokenExpiration))
        LogInWithToken();
}

bool UserAuthenticator::IsExpired(const std::string& expiration)
{
    std::tm expiry{};
    std::sscanf(expiration.c_str(), "%d-%d-%dT%d:%d:%d", &expiry.tm_year, &expiry.tm_mon, &expiry.tm_mday,
                &expiry.tm_hour, &expiry.tm_min, &expiry.tm_sec);
    expiry.tm_year -= 1900;
    expiry.tm_mon -= 1;
    const std::time_t expiryValue = std::mktime(&expiry);
    if (expiryValue == static_cast<std::time_t>(-1))
        return true;

    // The current UTC calendar time goes through the same conversion, so both sides
    // carry the same local offset and the comparison is between UTC times.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    utc.tm_isdst = 0;
    const std::time_t nowValue = std::mktime(&utc);
    return std::difftime(nowValue, expiryValue) >= 0;
}

std::string UserAuthenticator::WriteCredentials(const UserCredentials& credentials)
{
    auto buffer = std::make_shared<TQ::MemoryFileAppenable>();
    TQSerialisation::Writer writer(TQ::FileHandle(buffer, {}));
    UserCredentials record = credentials;
    TransferRecord(writer, record);
    return std::string(buffer->GetPointerConst(), buffer->GetSize());
}

bool UserAuthenticator::ReadCredentials(const std::string& bytes, UserCredentials& credentials)
{
    static const char kNothing = 0;
    auto view = std::make_shared<TQ::MemoryFileNoCopy>(bytes.empty() ? &kNothing : bytes.data(), bytes.size());
    TQSerialisation::Reader reader(TQ::FileHandle(view, {}));
    UserCredentials record;
    try
    {
        TransferRecord(reader, record);
    }
    catch (const std::exception&)
    {
        return false;
    }
    credentials = std::move(record);
    return true;
}

void UserAuthenticator::Remember()
{
    if (!CredentialsFile().Store(WriteCredentials(m_credentials)))
        LogMessage(LogWarning, "The user's credentials could not be remembered");
}

void UserAuthenticator::ForgetUser()
{
    m_credentials = UserCredentials();
    m_credentials.version = 0;
    CredentialsFile().Remove();
}

int UserAuthenticator::LogIn(const LoginFields& fields)
{
    std::lock_guard lock(m_exchangeMutex);
    m_credentials.email = fields.email;
    m_credentials.rememberMe = fields.rememberMe;

    const std::string pair = fields.email + ":" + fields.password;
    std::string encoded = Base64Encode(reinterpret_cast<const unsigned char*>(pair.data()),
                                       static_cast<unsigned int>(pair.size()));
    std::replace(encoded.begin(), encoded.end(), '+', '-');
    std::replace(encoded.begin(), encoded.end(), '/', '_');
    return HandleLoginResponse(JoinUrlPath(Setting(kBackendAddressSetting), "login", encoded), true);
}

int UserAuthenticator::LogInWithToken()
{
    std::lock_guard lock(m_exchangeMutex);
    if (IsExpired(m_credentials.userTokenExpiration))
    {
        ForgetUser();
        return NotLoggedIn;
    }
    const std::string& roleId = m_credentials.ec2_ssm_creds.awsRoleID;
    const size_t colon = roleId.rfind(':');
    const std::string userId = colon == std::string::npos ? roleId : roleId.substr(colon + 1);
    return HandleLoginResponse(JoinUrlPath(Setting(kBackendAddressSetting), "loginWithToken",
                                           Encoded(m_credentials.userToken), Encoded(userId)),
                               false);
}

int UserAuthenticator::LogInWithToken(const std::string& userToken, const std::string& userId)
{
    int result = NoAnswer;
    {
        std::lock_guard lock(m_exchangeMutex);
        result = HandleLoginResponse(
            JoinUrlPath(Setting(kBackendAddressSetting), "loginWithToken", Encoded(userToken), Encoded(userId)),
            true);
    }
    if (result == Success && m_loginStatusCallback)
        m_loginStatusCallback->PerformVoidCallback();
    return result;
}

int UserAuthenticator::HandleLoginResponse(const std::string& address, bool storeUser)
{
    int result = NoAnswer;
    RunExchange(Post(address), [&](const Json::Value& answer) { result = ParseUserJson(answer, storeUser); });

    if (result == Success && m_credentials.rememberMe)
        Remember();
    else
        CredentialsFile().Remove();
    return result;
}

int UserAuthenticator::ParseUserJson(const Json::Value& answer, bool storeUser)
{
    if (answer.empty())
        return NoAnswer;
    if (Text(answer, "user_token").empty())
        return Refused;

    if (storeUser)
    {
        m_credentials.userToken = Text(answer, "user_token");
        m_credentials.userTokenExpiration = Text(answer, "user_token_expiration");
        m_credentials.firstName = Text(answer, "first_name");
        m_credentials.lastName = Text(answer, "last_name");
        m_credentials.role = Text(answer, "user_role");
        m_credentials.email = Text(answer, "user_email");
    }
    const auto readSet = [&answer](AWSCredentials& set, const std::string& suffix) {
        set.awsTokenID = Text(answer, ("aws_key_id" + suffix).c_str());
        set.awsTokenSecret = Text(answer, ("aws_key_secret" + suffix).c_str());
        set.awsTokenExpiration = Text(answer, ("aws_key_expiration" + suffix).c_str());
        set.awsSessionToken = Text(answer, ("aws_session_token" + suffix).c_str());
        set.awsRoleID = Text(answer, ("aws_role_id" + suffix).c_str());
    };
    readSet(m_credentials.ec2_ssm_creds, "");
    readSet(m_credentials.dydb_s3_creds, "_dydb_s3");
    m_credentials.adminID = Text(answer, "admin_id");
    return Success;
}

int UserAuthenticator::LogOut()
{
    std::lock_guard lock(m_exchangeMutex);
    ForgetUser();
    return Success;
}

int UserAuthenticator::CreateNewUser(const NewUserFields& fields)
{
    Json::Value document;
    document["data"]["type"] = "users";
    Json::Value& attributes = document["data"]["attributes"];
    attributes["firstName"] = fields.firstName;
    attributes["lastName"] = fields.lastName;
    attributes["email"] = fields.email;
    attributes["password"] = fields.password;

    int result = NoAnswer;
    RunExchange(PostDocument(JoinUrlPath(AccountBase(), "users"), document), [&result](const Json::Value& answer) {
        if (answer.empty())
            return;
        if (!HasErrors(answer))
        {
            result = Success;
            return;
        }
        const std::string code = FirstErrorCode(answer);
        if (code == "EMAIL_INVALID")
            result = EmailInvalid;
        else if (code == "EMAIL_TAKEN")
            result = EmailTaken;
    });
    return result;
}

int UserAuthenticator::ResetPassword(const std::string& email)
{
    Json::Value document;
    document["meta"]["email"] = email;
    document["meta"]["deliver"] = true;
    RunExchange(PostDocument(JoinUrlPath(AccountBase(), "passwords"), document), [](const Json::Value&) {});
    return Success;
}

int UserAuthenticator::UpdatePassword(const UpdatePasswordFields& fields)
{
    std::lock_guard lock(m_exchangeMutex);
    if (!IsLoggedIn())
        return NotLoggedIn;

    Json::Value document;
    document["meta"]["oldPassword"] = fields.oldPassword;
    document["meta"]["newPassword"] = fields.newPassword;
    WebUtils::UrlRequest request = PostDocument(
        JoinUrlPath(AccountBase(), "users", Encoded(m_credentials.email), "actions", "update-password"), document);
    request.AddHeader("Authorization", "Bearer " + m_credentials.userToken);

    int result = NoAnswer;
    RunExchange(std::move(request), [&result](const Json::Value& answer) {
        if (!answer.empty())
            result = HasErrors(answer) ? Refused : Success;
    });
    return result;
}
