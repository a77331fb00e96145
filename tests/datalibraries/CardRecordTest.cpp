#include "datalibraries/CardRecord.h"

#include "support/JsonText.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace
{
std::string Bytes(const CardRecord& card)
{
    auto memory = std::make_shared<TQ::MemoryFileAppenable>();
    TQ::FileHandle file(memory, {});
    TQSerialisation::WriteCardRecord(file, card);
    return std::string(memory->GetPointer(), file.GetSize());
}

CardRecord FromBytes(std::string bytes)
{
    auto memory = std::make_shared<TQ::MemoryFileAppenable>();
    TQ::FileHandle file(memory, {});
    file.Write(bytes.data(), bytes.size());
    file.Seek(0);
    CardRecord card;
    TQSerialisation::ReadCardRecord(file, card);
    return card;
}

std::string Le(float value)
{
    char bytes[4];
    std::memcpy(bytes, &value, 4);
    return std::string(bytes, 4);
}

std::string Le(int32_t value)
{
    char bytes[4];
    std::memcpy(bytes, &value, 4);
    return std::string(bytes, 4);
}

TEST(CardRecordTest, DefaultCardIsWrittenByteForByte)
{
    std::string expected;
    for (float f : {0.f, 0.f, 0.f, /*rotation x y z w*/ 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 1.f,
                    1.f, 1.f, 1.f})
        expected += Le(f);
    for (int i = 0; i < 7; ++i)
        expected += Le(int32_t(0));
    expected += Le(int32_t(-1));
    expected += std::string(1, '\0');
    const std::string bytes = Bytes(CardRecord());
    EXPECT_EQ(bytes.size(), 101u);
    EXPECT_EQ(bytes, expected);
    const CardRecord back = FromBytes(bytes);
    EXPECT_EQ(back.m_currentFrame, -1);
    EXPECT_EQ(back.m_user_rotation, glm::quat(1, 0, 0, 0));
    EXPECT_FALSE(back.m_hasPose);
}

TEST(CardRecordTest, FullCardRoundTripsWithItsAttachedProjectBlock)
{
    CardRecord card;
    card.m_user_position = {1, 2, 3};
    card.m_user_rotation = glm::quat(0.5f, 0.1f, 0.2f, 0.3f);
    card.m_scene_scale = {2, 2, 2};
    card.m_title = "20240102030405";
    card.m_projectName = "brain";
    card.m_shaderSettings = "{\"a\":1}";
    card.m_imageDataFull = std::string("\0png", 4);
    card.m_currentFrame = 7;
    card.m_hasPose = true;
    card.m_has_2 = true;
    card.m_position_2 = {4, 5, 6};
    card.m_scale_2 = {3, 3, 3};
    card.m_shaderSettings_2 = "s2";
    card.m_projectName_2 = "second";
    const std::string bytes = Bytes(card);
    EXPECT_EQ(bytes.size(), 101u + 14 + 5 + 7 + 4 + 49 + 2 + 6);
    // The rotation's bytes are x, y, z, w.
    EXPECT_EQ(bytes.substr(12, 16), Le(0.1f) + Le(0.2f) + Le(0.3f) + Le(0.5f));
    // The block's strings: settings before name.
    EXPECT_EQ(bytes.substr(bytes.size() - 16), Le(int32_t(2)) + "s2" + Le(int32_t(6)) + "second");

    const CardRecord back = FromBytes(bytes);
    EXPECT_EQ(back.m_user_rotation, card.m_user_rotation);
    EXPECT_EQ(back.m_imageDataFull, card.m_imageDataFull);
    EXPECT_EQ(back.m_shaderSettings, card.m_shaderSettings);
    EXPECT_EQ(back.m_currentFrame, 7);
    EXPECT_TRUE(back.m_has_2);
    EXPECT_EQ(back.m_position_2, card.m_position_2);
    EXPECT_EQ(back.m_scale_2, card.m_scale_2);
    EXPECT_EQ(back.m_projectName_2, "second");
}

TEST(CardRecordTest, AttachedProjectBlockFollowsThePoseFlag)
{
    CardRecord withoutPose;
    withoutPose.m_has_2 = true;
    withoutPose.m_projectName_2 = "second";
    withoutPose.m_scale_2 = {3, 3, 3};
    const CardRecord lost = FromBytes(Bytes(withoutPose));
    EXPECT_FALSE(lost.m_has_2);
    EXPECT_EQ(lost.m_projectName_2, "");
    EXPECT_EQ(lost.m_scale_2, glm::vec3(1));

    CardRecord poseOnly;
    poseOnly.m_hasPose = true;
    poseOnly.m_projectName_2 = "ignored";
    const std::string bytes = Bytes(poseOnly);
    EXPECT_EQ(bytes.size(), 101u + 49 + 7);
    EXPECT_EQ(bytes[101], 0);
    EXPECT_EQ(FromBytes(bytes).m_projectName_2, "");
}

TEST(CardRecordTest, TruncatedCardsFailInsideTheRequiredPart)
{
    const std::string bytes = Bytes(CardRecord());
    EXPECT_NO_THROW(FromBytes(bytes.substr(0, 101)));
    EXPECT_THROW(FromBytes(bytes.substr(0, 98)), std::runtime_error);
    EXPECT_THROW(FromBytes(bytes.substr(0, 30)), std::runtime_error);

    CardRecord card;
    card.m_hasPose = true;
    card.m_has_2 = true;
    const std::string full = Bytes(card);
    EXPECT_THROW(FromBytes(full.substr(0, full.size() - 2)), std::runtime_error);

    // A string count larger than what is left fails instead of allocating.
    std::string huge = bytes;
    huge.replace(68, 4, Le(int32_t(0x7FFFFFFF)));
    EXPECT_THROW(FromBytes(huge), std::runtime_error);
}

TEST(CardRecordTest, JsonFormCarriesPosesAndSettings)
{
    CardRecord card;
    card.m_title = "t";
    card.m_projectName = "p";
    card.m_currentFrame = 3;
    card.m_user_rotation = glm::quat(0.25f, 1, 2, 3);
    card.m_shaderSettings = "{\"mode\": 2}";
    const Json::Value json = card.ToJson();
    EXPECT_EQ(json["name"].asString(), "p");
    EXPECT_EQ(json["frame"].asInt(), 3);
    EXPECT_EQ(json["pose"]["rotation"]["W"].asFloat(), 0.25f);
    EXPECT_EQ(json["pose"]["rotation"]["X"].asFloat(), 1.f);
    EXPECT_EQ(json["scenePose"]["scale"]["Y"].asFloat(), 1.f);
    EXPECT_EQ(json["satelliteData"]["mode"].asInt(), 2);
    EXPECT_FALSE(json.isMember("name_2"));

    // The settings object read back becomes its text again, and writes the same object.
    CardRecord back;
    back.FromJson(json);
    EXPECT_EQ(back.m_shaderSettings, "{\"mode\":2}");
    EXPECT_EQ(back.ToJson()["satelliteData"], json["satelliteData"]);
    EXPECT_EQ(back.m_user_rotation, card.m_user_rotation);
    EXPECT_TRUE(back.m_hasPose);

    card.m_shaderSettings = "plain";
    CardRecord text;
    text.FromJson(card.ToJson());
    EXPECT_EQ(text.m_shaderSettings, "plain");
    EXPECT_EQ(text.m_user_rotation, card.m_user_rotation);
    EXPECT_EQ(text.m_currentFrame, 3);
    EXPECT_TRUE(text.m_hasPose);
}

TEST(CardRecordTest, SatelliteDataOfEveryKindReadsBackAsText)
{
    const struct
    {
        const char* json;
        const char* text;
    } cases[] = {
        {R"({"satelliteData": {"schemes": [{"name": "a", "gain": 1.5}]}})", R"({"schemes":[{"gain":1.5,"name":"a"}]})"},
        {R"({"satelliteData": [1, {"on": true}]})", R"([1,{"on":true}])"},
        {R"({"satelliteData": "plain"})", "plain"},
        {R"({"satelliteData": 5})", "5"},
    };
    for (const auto& c : cases)
    {
        CardRecord card;
        card.FromJson(ZvTest::ParseJson(c.json));
        EXPECT_EQ(card.m_shaderSettings, c.text) << c.json;
        // Written again, the card carries the value it was given.
        EXPECT_EQ(card.ToJson()["satelliteData"], ZvTest::ParseJson(c.json)["satelliteData"]) << c.json;
    }

    // Settings text nested deeper than the JSON parser goes is written as text, and a
    // pose given as such text is no pose.
    CardRecord deep;
    deep.m_shaderSettings = std::string(1008, '[');
    EXPECT_EQ(deep.ToJson()["satelliteData"].asString(), deep.m_shaderSettings);
    Json::Value posed(Json::objectValue);
    posed["pose"] = std::string(1008, '[');
    CardRecord unposed;
    unposed.FromJson(posed);
    EXPECT_FALSE(unposed.m_hasPose);
}

TEST(CardRecordTest, FromJsonPoseRules)
{
    CardRecord sceneSpec;
    sceneSpec.FromJson(ZvTest::ParseJson(R"({"sceneSpec": {"position": {"X": 1, "Y": 2, "Z": 3}}})"));
    EXPECT_TRUE(sceneSpec.m_hasPose);
    EXPECT_EQ(sceneSpec.m_user_position, glm::vec3(1, 2, 3));

    CardRecord overridden;
    overridden.FromJson(ZvTest::ParseJson(R"({"pose": {"position": {"X": 4}}, "sceneSpec": {}})"));
    EXPECT_FALSE(overridden.m_hasPose);
    EXPECT_EQ(overridden.m_user_position, glm::vec3(4, 0, 0));

    CardRecord fromText;
    EXPECT_TRUE(fromText.PoseFromJson(Json::Value(R"({"rotation": {"X": 0, "Y": 0, "Z": 0}})")));
    EXPECT_EQ(fromText.m_user_rotation, glm::quat(0, 0, 0, 0));

    for (const char* notObject : {"[1, 2]", "5"})
    {
        CardRecord card;
        card.m_hasPose = true;
        card.m_title = "kept";
        card.FromJson(ZvTest::ParseJson(notObject));
        EXPECT_FALSE(card.m_hasPose) << notObject;
        EXPECT_EQ(card.m_title, "kept");
    }

    // Vectors of another shape or components that are no numbers read as 0.
    CardRecord odd;
    odd.PoseFromJson(Json::Value(R"({"position": [1, 2, 3], "rotation": {"W": "1", "X": null, "Y": 2, "Z": {}}})"));
    EXPECT_EQ(odd.m_user_position, glm::vec3(0.0f));
    EXPECT_EQ(odd.m_user_rotation, glm::quat(0, 0, 2, 0));
}
} // namespace
