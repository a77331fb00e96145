#include "S3HandlerFixture.h"

#include "support/LogCapture.h"

TEST(S3HandlerUserId, IsTheLastPieceOfTheRoleId)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a:b:c", "c"}, {"abc", "abc"}, {"", ""}, {"arn:aws:iam::", ""}, {":x", "x"}};
    for (const auto& [role, user] : cases)
        EXPECT_EQ(S3Handler::UserIdFromRole(role), user) << role;
}

TEST_F(S3HandlerTest, ListingStripsTheUserFolderAndFollowsEveryPage)
{
    S3Handler& handler = SignIn();
    EXPECT_EQ(handler.GetUserID(), "u-7");
    EXPECT_TRUE(handler.ListFiles().empty());

    m_store.SetPageSize(2);
    m_store.PutObject(kBucket, "u-7/config.xml", std::string(321, 'c'));
    m_store.PutObject(kBucket, "u-7/sub/dir/a.zvn", "aa");
    for (int i = 0; i < 4; ++i)
        m_store.PutObject(kBucket, "u-7/n" + std::to_string(i), std::string(i, 'n'));
    m_store.PutObject(kBucket, "u-70/other-user", "x");
    m_store.PutObject(kBucket, "u-8/config.xml", "x");

    const StringToSizeMap files = handler.ListFiles();
    const StringToSizeMap expected = {{"config.xml", 321}, {"sub/dir/a.zvn", 2}, {"n0", 0},
                                      {"n1", 1},           {"n2", 2},           {"n3", 3}};
    EXPECT_EQ(files, expected);
    EXPECT_EQ(RequestsTo("GET", "list-type=2"), 1u + 3u);
    for (const auto& seen : m_store.Requests())
        EXPECT_TRUE(seen.signatureValid) << seen.exchange.target;
}

TEST_F(S3HandlerTest, AWrongSecretFailsAndIsLogged)
{
    m_secret = "not-the-secret";
    S3Handler& handler = SignIn();
    m_store.PutObject(kBucket, "u-7/a", "a");
    ZvTest::LogCapture log;
    EXPECT_TRUE(handler.ListFiles().empty());
    EXPECT_TRUE(log.Contains("S3 error listing files: The request signature we calculated"));
    EXPECT_FALSE(handler.DeleteS3File("a"));
    EXPECT_TRUE(log.Contains("S3 error deleting a: The request signature"));
    EXPECT_TRUE(m_store.GetObject(kBucket, "u-7/a").has_value());
}

TEST_F(S3HandlerTest, ExpiredTokenLogsInOnceAndRepeatsOnce)
{
    S3Handler& handler = SignIn();
    m_store.PutObject(kBucket, "u-7/a", "a");

    m_store.FailNext(1, "ExpiredToken");
    EXPECT_EQ(handler.ListFiles(), (StringToSizeMap{{"a", 1}}));
    EXPECT_EQ(m_tokenLogins.load(), 1);
    EXPECT_EQ(RequestsTo("GET", "list-type=2"), 2u);

    // Still expired after the login: no second repeat.
    m_store.FailNext(2, "ExpiredToken");
    EXPECT_FALSE(handler.DeleteS3File("a"));
    EXPECT_EQ(m_tokenLogins.load(), 2);
    EXPECT_EQ(RequestsTo("DELETE", "/u-7/a"), 2u);

    // A failed login repeats nothing.
    m_reloginWorks = false;
    m_store.FailNext(1, "ExpiredToken");
    EXPECT_TRUE(handler.ListFiles().empty());
    EXPECT_EQ(m_tokenLogins.load(), 3);
    EXPECT_EQ(RequestsTo("GET", "list-type=2"), 3u);
    EXPECT_TRUE(m_store.GetObject(kBucket, "u-7/a").has_value());
}

TEST_F(S3HandlerTest, DeleteWithAnotherErrorSendsOnceAndLogsTheFileName)
{
    S3Handler& handler = SignIn();
    m_store.PutObject(kBucket, "u-7/sub/dir/name.zvn", "a");
    m_store.FailNext(1, "AccessDenied", 403);
    ZvTest::LogCapture log;
    EXPECT_FALSE(handler.DeleteS3File("sub/dir/name.zvn"));
    EXPECT_EQ(m_tokenLogins.load(), 0);
    EXPECT_EQ(RequestsTo("DELETE", "/u-7/sub/dir/name.zvn"), 1u);
    EXPECT_TRUE(log.Contains("S3 error deleting name.zvn: Failing on request (AccessDenied)"));
    EXPECT_FALSE(log.Contains("sub/dir/name.zvn:"));

    EXPECT_TRUE(handler.DeleteS3File("sub/dir/name.zvn"));
    EXPECT_FALSE(m_store.GetObject(kBucket, "u-7/sub/dir/name.zvn").has_value());
}

// Names that leave the user's folder never reach the store.
TEST_F(S3HandlerTest, NamesOutsideTheUserFolderAreRefused)
{
    S3Handler& handler = SignIn();
    ZvTest::LogCapture log;
    for (const std::string name : {"", "..", "../u-8/config.xml", "sub/../../x", "/abs"})
        EXPECT_FALSE(handler.DeleteS3File(name)) << name;
    RecordingCallback started, completed;
    handler.AddUploadTask(LocalFile("f", "x"), "u-7/../u-8/f", &started, &completed);
    handler.AddUploadTask(LocalFile("f", "x"), "", &started, &completed);
    handler.AddDownloadTask("../../etc/passwd", m_dir / "out", &started, &completed);
    EXPECT_EQ(completed.cancelled.load(), 3);
    EXPECT_EQ(started.cancelled.load(), 3);
    EXPECT_FALSE(handler.GetIsInProgress());
    handler.Update();
    EXPECT_TRUE(m_store.Requests().empty());
    EXPECT_TRUE(log.Contains("leaves the user's folder"));
    // ".." inside a name is no folder step.
    m_store.PutObject(kBucket, "u-7/a..b", "x");
    EXPECT_TRUE(handler.DeleteS3File("a..b"));
}

TEST_F(S3HandlerTest, NothingIsSentBeforeSignInOrAfterSignOut)
{
    m_handler = std::make_unique<S3Handler>(&m_user);
    ZvTest::LogCapture log;
    EXPECT_TRUE(m_handler->ListFiles().empty());
    EXPECT_FALSE(m_handler->DeleteS3File("a"));
    RecordingCallback completed;
    m_handler->AddUploadTask(LocalFile("f", "x"), "u-7/f", nullptr, &completed);
    EXPECT_EQ(completed.cancelled.load(), 1);
    EXPECT_TRUE(log.Contains("not signed in"));

    EXPECT_EQ(m_user.LogIn({"j@ex.com", "pw", false}), 0);
    m_handler->SetCredentials();
    EXPECT_TRUE(m_handler->ListFiles().empty());
    m_handler->ClearCredentials();
    EXPECT_EQ(m_handler->GetUserID(), "");
    const size_t before = m_store.Requests().size();
    EXPECT_TRUE(m_handler->ListFiles().empty());
    EXPECT_FALSE(m_handler->DeleteS3File("a"));
    m_handler->AddUploadTask(LocalFile("f", "x"), "u-7/f", nullptr, &completed);
    m_handler->Update();
    EXPECT_EQ(completed.cancelled.load(), 2);
    EXPECT_EQ(m_store.Requests().size(), before);
}
