#pragma once

#include "hostcallback/HostCallback.h"

#include <cstdint>
#include <mutex>
#include <string>


namespace Json
{
class Value;
}

namespace WebUtils
{
class UrlRequest;
}

// The engine's client of the user-account backend: logs a user in with e-mail and
// password or with a user token, keeps the logged-in user's record, remembers it in
// the program-data folder when asked to, renews the cloud credentials with the stored
// token and logs out. Through the account service it creates accounts, asks for
// password-reset messages and changes passwords.
//
// Every network operation queues one request and blocks its caller until the
// request's finished callback has run; the result is one of the codes below.
class UserAuthenticator
{
public:
    // Result codes of the network operations.
    enum Result : int
    {
        Success = 0,
        NotLoggedIn = 1,    // no user, or the stored user token has expired
        Refused = 2,        // a JSON answer that grants nothing
        EmailInvalid = 3,
        EmailTaken = 4,
        NoAnswer = 5,       // transfer failed, no JSON, or another refusal
    };

    // One set of temporary cloud credentials.
    struct AWSCredentials
    {
        std::string awsTokenID;
        std::string awsTokenSecret;
        std::string awsTokenExpiration;
        std::string awsSessionToken;
        std::string awsRoleID;
    };

    // The logged-in user's record; a user is logged in while userToken is not empty.
    struct UserCredentials
    {
        int32_t version = 1;
        std::string email;
        std::string userToken;
        std::string userTokenExpiration; // "year-month-dayThour:minute:second", UTC
        AWSCredentials ec2_ssm_creds;    // cloud instances and remote commands
        AWSCredentials dydb_s3_creds;    // cloud storage and the cloud database
        std::string adminID;
        std::string firstName;
        std::string lastName;
        std::string role;
        bool rememberMe = false;
    };

    struct LoginFields
    {
        std::string email;
        std::string password;
        bool rememberMe = false;
    };

    struct NewUserFields
    {
        std::string firstName;
        std::string lastName;
        std::string email;
        std::string password;
    };

    struct UpdatePasswordFields
    {
        std::string oldPassword;
        std::string newPassword;
    };

    // The remembered user, in the program-data folder.
    static constexpr const char* kCredentialsFile = "UserAuth_1_8_0.bin";
    // Settings: the backend's address, the account service's address and the
    // deployment's account identifier.
    static constexpr const char* kBackendAddressSetting = "userBackendAddress";
    static constexpr const char* kAccountServiceSetting = "accountServiceAddress";
    static constexpr const char* kAccountIdSetting = "accountIdentifier";

    // Reads the remembered user, if any, and renews the cloud credentials when
    // either set has expired.
    UserAuthenticator();
    ~UserAuthenticator();
    UserAuthenticator(const UserAuthenticator&) = delete;
    UserAuthenticator& operator=(const UserAuthenticator&) = delete;

    int LogIn(const LoginFields& fields);
    // Renews the record with the stored user token.
    int LogInWithToken();
    // Logs in with a token handed over by the host; fires the login-status callback
    // on success.
    int LogInWithToken(const std::string& userToken, const std::string& userId);
    int LogOut();
    static int CreateNewUser(const NewUserFields& fields);
    // Always 0: the answer is not looked at.
    static int ResetPassword(const std::string& email);
    int UpdatePassword(const UpdatePasswordFields& fields);

    // Not owned.
    void SetLoginStatusBarCallback(IHostCallback* callback) { m_loginStatusCallback = callback; }
    void SetAdminID(const std::string& adminID) { m_credentials.adminID = adminID; }

    bool IsLoggedIn() const { return !m_credentials.userToken.empty(); }
    std::string GetUserToken() const { return m_credentials.userToken; }
    std::string GetEmail() const { return m_credentials.email; }
    std::string GetFirstName() const { return m_credentials.firstName; }
    std::string GetLastName() const { return m_credentials.lastName; }
    std::string GetAdminID() const { return m_credentials.adminID; }
    std::string GetAwsTokenID() const { return m_credentials.ec2_ssm_creds.awsTokenID; }
    std::string GetAwsTokenSecret() const { return m_credentials.ec2_ssm_creds.awsTokenSecret; }
    std::string GetAwsTokenExpiration() const { return m_credentials.ec2_ssm_creds.awsTokenExpiration; }
    std::string GetAwsSessionToken() const { return m_credentials.ec2_ssm_creds.awsSessionToken; }
    std::string GetAwsRoleID() const { return m_credentials.ec2_ssm_creds.awsRoleID; }
    std::string GetAwsTokenID_DYDB_S3() const { return m_credentials.dydb_s3_creds.awsTokenID; }
    std::string GetAwsTokenSecret_DYDB_S3() const { return m_credentials.dydb_s3_creds.awsTokenSecret; }
    std::string GetAwsTokenExpiration_DYDB_S3() const { return m_credentials.dydb_s3_creds.awsTokenExpiration; }
    std::string GetAwsSessionToken_DYDB_S3() const { return m_credentials.dydb_s3_creds.awsSessionToken; }
    std::string GetAwsRoleID_DYDB_S3() const { return m_credentials.dydb_s3_creds.awsRoleID; }

    // True when the UTC time "year-month-dayThour:minute:second" has been reached; a
    // text that does not parse counts as expired.
    static bool IsExpired(const std::string& expiration);

    // The record's bytes in file order, and back; reading fails on a short or
    // malformed record and then leaves the record as it was.
    static std::string WriteCredentials(const UserCredentials& credentials);
    static bool ReadCredentials(const std::string& bytes, UserCredentials& credentials);

private:
    int HandleLoginResponse(const std::string& address, bool storeUser);
    int ParseUserJson(const Json::Value& answer, bool storeUser);
    void ForgetUser();
    void LoadRemembered();
    void Remember();

    UserCredentials m_credentials;
    HostCallbackRef m_loginStatusCallback;
    // One exchange at a time writes the record.
    std::mutex m_exchangeMutex;
};
