#include "CloudFixture.h"

#include "platform/cloudsdk/S3Xml.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace CloudSdk;

namespace
{
std::string ReadAll(const S3Client& client, const std::string& key, Outcome<NoResult>* outcome = nullptr)
{
    std::string data;
    const Outcome<NoResult> got = client.GetObject(
        CloudFixture::kBucket, key,
        [&data](const char* bytes, size_t size) {
            data.append(bytes, size);
            return true;
        },
        nullptr, {});
    if (outcome)
        *outcome = got;
    return data;
}
} // namespace

// Keys with spaces, plus signs, non-ASCII letters and sub-folders go out encoded and
// signed so that the store's own computation of the signature agrees.
TEST(S3ClientTest, EveryRequestIsSignedForAwkwardKeys)
{
    CloudFixture cloud;
    const auto client = cloud.Client();
    const std::vector<std::string> keys = {"u-1/plain.txt", "u-1/with space+plus.zvn", "u-1/sub/dir/ä ö=&?.csv",
                                           "u-1/~tilde_(1).bin"};
    for (const std::string& key : keys)
        ASSERT_TRUE(client->PutObject(CloudFixture::kBucket, key, "data of " + key, "application/octet-stream")
                        .IsSuccess())
            << key;
    for (const std::string& key : keys)
    {
        EXPECT_EQ(cloud.store.GetObject(CloudFixture::kBucket, key), "data of " + key);
        EXPECT_EQ(ReadAll(*client, key), "data of " + key);
    }
    const Outcome<ListObjectsResult> listed = client->ListObjects({CloudFixture::kBucket, "u-1/sub/dir/ä", "", 0});
    ASSERT_TRUE(listed.IsSuccess()) << listed.GetError().message;
    ASSERT_EQ(listed.GetResult().contents.size(), 1u);
    EXPECT_EQ(listed.GetResult().contents[0].key, keys[2]);
    EXPECT_TRUE(client->DeleteObject({CloudFixture::kBucket, keys[1]}).IsSuccess());
    EXPECT_FALSE(cloud.store.GetObject(CloudFixture::kBucket, keys[1]).has_value());
    EXPECT_TRUE(cloud.AllSigned());
    for (const auto& seen : cloud.store.Requests())
        EXPECT_EQ(seen.exchange.Header("x-amz-security-token"), "session-token-1");
}

TEST(S3ClientTest, AWrongSecretOrTokenIsRefusedByTheStore)
{
    CloudFixture cloud;
    for (const Credentials& wrong : {Credentials{"AKTEST", "not the secret", "session-token-1"},
                                     Credentials{"AKTEST", "secret/with+signs", "another-token"},
                                     Credentials{"AKOTHER", "secret/with+signs", "session-token-1"}})
    {
        const S3Client client(wrong, cloud.Config());
        const Outcome<ListObjectsResult> listed = client.ListObjects({CloudFixture::kBucket, "u/", "", 0});
        ASSERT_FALSE(listed.IsSuccess());
        EXPECT_EQ(listed.GetError().exceptionName, "SignatureDoesNotMatch");
        EXPECT_EQ(listed.GetError().httpStatus, 403);
        EXPECT_FALSE(listed.GetError().message.empty());
    }
}

TEST(S3ClientTest, ListingPagesFollowTheContinuationToken)
{
    CloudFixture cloud;
    for (int i = 0; i < 7; ++i)
        cloud.store.PutObject(CloudFixture::kBucket, "u/f" + std::to_string(i), std::string(i, 'x'));
    cloud.store.PutObject(CloudFixture::kBucket, "v/other", "x");
    const auto client = cloud.Client();
    ListObjectsRequest request{CloudFixture::kBucket, "u/", "", 3};
    std::set<std::string> keys;
    int pages = 0;
    for (;;)
    {
        const Outcome<ListObjectsResult> page = client->ListObjects(request);
        ASSERT_TRUE(page.IsSuccess()) << page.GetError().message;
        ++pages;
        for (const S3Object& object : page.GetResult().contents)
        {
            EXPECT_EQ(object.size, static_cast<uint64_t>(object.key.back() - '0'));
            keys.insert(object.key);
        }
        if (!page.GetResult().isTruncated)
            break;
        request.continuationToken = page.GetResult().nextContinuationToken;
    }
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(keys.size(), 7u);
    EXPECT_TRUE(cloud.AllSigned());
}

TEST(S3ClientTest, ErrorsCarryTheStoreCodeAndMessage)
{
    CloudFixture cloud;
    const auto client = cloud.Client();
    cloud.store.FailNext(1, "ExpiredToken", 400);
    const Outcome<NoResult> deleted = client->DeleteObject({CloudFixture::kBucket, "u/x"});
    ASSERT_FALSE(deleted.IsSuccess());
    EXPECT_EQ(deleted.GetError().GetExceptionName(), "ExpiredToken");
    EXPECT_EQ(deleted.GetError().GetMessage(), "Failing on request (ExpiredToken)");

    Outcome<NoResult> got = NoResult{};
    EXPECT_EQ(ReadAll(*client, "u/missing", &got), "");
    ASSERT_FALSE(got.IsSuccess());
    EXPECT_EQ(got.GetError().exceptionName, "NoSuchKey");

    ClientConfiguration closed = cloud.Config();
    closed.endpoint = "http://127.0.0.1:" + std::to_string(ZvTest::LoopbackHttpServer::ClosedPort());
    const Outcome<NoResult> unreachable = S3Client(cloud.credentials, closed).DeleteObject({CloudFixture::kBucket, "k"});
    ASSERT_FALSE(unreachable.IsSuccess());
    EXPECT_EQ(unreachable.GetError().exceptionName, kNetworkError);

    // The session token is never sent in the clear to another machine.
    for (const char* endpoint : {"ftp://127.0.0.1:1", "http://example.com", "http://127.0.0.10:80", "https://",
                                 "http://localhost.example.com"})
    {
        ClientConfiguration refused = cloud.Config();
        refused.endpoint = endpoint;
        EXPECT_EQ(
            S3Client(cloud.credentials, refused).DeleteObject({CloudFixture::kBucket, "k"}).GetError().exceptionName,
            kInvalidRequest)
            << endpoint;
    }
}

// Answers that are not what the store sends end the listing with a failure.
TEST(S3ClientTest, MalformedListingsFail)
{
    const std::vector<std::string> answers = {
        "",
        "not xml at all",
        "<ListBucketResult><Contents><Key>u/a</Key><Size>1</Size></Contents>",
        "<ListBucketResult><Contents><Key>u/a</Key></Contents></ListBucketResult>",
        "<ListBucketResult><Contents><Key>u/a</Key><Size>-4</Size></Contents></ListBucketResult>",
        "<ListBucketResult><Contents><Key>u/a</Key><Size>12abc</Size></Contents></ListBucketResult>",
        "<ListBucketResult><IsTruncated>true</IsTruncated></ListBucketResult>",
        "<ListBucketResult><IsTruncated>maybe</IsTruncated></ListBucketResult>",
        "<OtherResult/>",
    };
    CloudFixture cloud;
    const auto client = cloud.Client();
    for (const std::string& body : answers)
    {
        cloud.store.SetIntercept([body](const ZvTest::HttpExchange&) {
            ZvTest::HttpReply reply;
            reply.body = body;
            return std::optional<ZvTest::HttpReply>(reply);
        });
        const Outcome<ListObjectsResult> listed = client->ListObjects({CloudFixture::kBucket, "u/", "", 0});
        ASSERT_FALSE(listed.IsSuccess()) << body;
        EXPECT_EQ(listed.GetError().exceptionName, kMalformedAnswer) << body;
    }
    // An error status whose body is not the store's XML still fails, with the status.
    cloud.store.SetIntercept([](const ZvTest::HttpExchange&) {
        ZvTest::HttpReply reply;
        reply.status = 500;
        reply.body = "<Error><Code>";
        return std::optional<ZvTest::HttpReply>(reply);
    });
    const Outcome<NoResult> deleted = client->DeleteObject({CloudFixture::kBucket, "u/a"});
    ASSERT_FALSE(deleted.IsSuccess());
    EXPECT_EQ(deleted.GetError().httpStatus, 500);
    EXPECT_NE(deleted.GetError().message.find("500"), std::string::npos);
}

TEST(S3ClientTest, CanonicalQueryIsSortedAndEncoded)
{
    EXPECT_EQ(CanonicalQuery({{"uploads", ""}}), "uploads=");
    EXPECT_EQ(CanonicalQuery({{"prefix", "a b/c"}, {"list-type", "2"}, {"continuation-token", "x+y="}}),
              "continuation-token=x%2By%3D&list-type=2&prefix=a%20b%2Fc");
    EXPECT_EQ(UriEncode("u/a b~", true), "u/a%20b~");
}
