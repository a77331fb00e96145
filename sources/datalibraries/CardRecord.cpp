#include "datalibraries/CardRecord.h"

#include "tqframework/tqfilesystem/TQSerialisation.h"
#include "tqframework/tqfilesystem/JsonText.h"

#include <json/json.h>

#include <iostream>

namespace
{
void WriteVec(const TQ::FileHandle& file, const glm::vec3& value)
{
    for (int i = 0; i < 3; ++i)
        TQSerialisation::WriteFloat(file, value[i]);
}

void WriteQuat(const TQ::FileHandle& file, const glm::quat& value)
{
    for (float component : {value.x, value.y, value.z, value.w})
        TQSerialisation::WriteFloat(file, component);
}

void WriteText(const TQ::FileHandle& file, const std::string& text)
{
    TQSerialisation::WriteInt(file, static_cast<int32_t>(text.size()));
    if (!text.empty() && !TQ::FileHandle(file).Write(text.data(), text.size()))
        throw std::runtime_error("IO Error. Failed on Write in TQSerialisation.h line " + std::to_string(__LINE__));
}

void ReadVec(const TQ::FileHandle& file, glm::vec3& value)
{
    for (int i = 0; i < 3; ++i)
        TQSerialisation::ReadFloat(file, value[i]);
}

void ReadQuat(const TQ::FileHandle& file, glm::quat& value)
{
    TQSerialisation::ReadFloat(file, value.x);
    TQSerialisation::ReadFloat(file, value.y);
    TQSerialisation::ReadFloat(file, value.z);
    TQSerialisation::ReadFloat(file, value.w);
}

// False for text that is no JSON.
bool ParseText(const std::string& text, bool allowComments, Json::Value& parsed)
{
    Json::CharReaderBuilder builder;
    builder["allowComments"] = allowComments;
    builder["collectComments"] = false;
    std::string errors;
    return TQ::ParseJson(builder, text, parsed, errors);
}

// A pose may arrive as JSON text.
Json::Value Unwrap(const Json::Value& value)
{
    if (!value.isString())
        return value;
    Json::Value parsed;
    ParseText(value.asString(), true, parsed);
    return parsed;
}

bool Present(const Json::Value& value, const char* member)
{
    return value.isObject() && value.isMember(member) && !value[member].isNull();
}

// A component that is missing or no number reads as 0: a card's JSON comes from
// files and databases of other programs.
float Component(const Json::Value& value, const char* member)
{
    if (!value.isObject())
        return 0.0f;
    const Json::Value& component = value[member];
    return component.isNumeric() ? component.asFloat() : 0.0f;
}

glm::vec3 VecFromJson(const Json::Value& value)
{
    return {Component(value, "X"), Component(value, "Y"), Component(value, "Z")};
}

glm::quat QuatFromJson(const Json::Value& value)
{
    return glm::quat(Component(value, "W"), Component(value, "X"), Component(value, "Y"), Component(value, "Z"));
}

// The render settings travel as the JSON value their text holds (see ToJson); an
// object or array becomes its compact text again, anything else its plain text.
std::string SettingsText(const Json::Value& value)
{
    if (!value.isObject() && !value.isArray())
        return value.asString();
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

Json::Value VecToJson(const glm::vec3& value)
{
    Json::Value object(Json::objectValue);
    object["X"] = value.x;
    object["Y"] = value.y;
    object["Z"] = value.z;
    return object;
}

Json::Value QuatToJson(const glm::quat& value)
{
    Json::Value object = VecToJson(glm::vec3(value.x, value.y, value.z));
    object["W"] = value.w;
    return object;
}
} // namespace

Json::Value CardRecord::ToJson() const
{
    Json::Value root(Json::objectValue);
    root["title"] = m_title;
    root["description"] = m_description;
    root["name"] = m_projectName;
    root["frame"] = m_currentFrame;
    root["pose"]["position"] = VecToJson(m_user_position);
    root["pose"]["rotation"] = QuatToJson(m_user_rotation);
    root["scenePose"]["position"] = VecToJson(m_scene_position);
    root["scenePose"]["rotation"] = QuatToJson(m_scene_rotation);
    root["scenePose"]["scale"] = VecToJson(m_scene_scale);

    Json::Value settings;
    if (!m_shaderSettings.empty() && ParseText(m_shaderSettings, false, settings))
        root["satelliteData"] = settings;
    else
        root["satelliteData"] = m_shaderSettings;
    return root;
}

void CardRecord::FromJson(Json::Value value)
{
    std::cout << value.toStyledString() << std::endl;
    bool found = false;
    if (value.isObject())
    {
        for (auto [member, field] : {std::pair<const char*, std::string*>{"title", &m_title},
                                     {"description", &m_description},
                                     {"name", &m_projectName}})
            if (value[member].isString())
                *field = value[member].asString();
        if (Present(value, "pose"))
            found = PoseFromJson(value["pose"]);
        if (Present(value, "sceneSpec"))
            found = PoseFromJson(value["sceneSpec"]);
        if (Present(value, "scenePose"))
            ScenePoseFromJson(value["scenePose"]);
        if (Present(value, "satelliteData"))
            m_shaderSettings = SettingsText(value["satelliteData"]);
        if (Present(value, "frame"))
            m_currentFrame = value["frame"].asInt();
    }
    m_hasPose = found;
}

bool CardRecord::PoseFromJson(Json::Value value)
{
    value = Unwrap(value);
    bool found = false;
    if (Present(value, "position"))
    {
        m_user_position = VecFromJson(value["position"]);
        found = true;
    }
    if (Present(value, "rotation"))
    {
        m_user_rotation = QuatFromJson(value["rotation"]);
        found = true;
    }
    return found;
}

void CardRecord::ScenePoseFromJson(Json::Value value)
{
    value = Unwrap(value);
    if (Present(value, "position"))
        m_scene_position = VecFromJson(value["position"]);
    if (Present(value, "rotation"))
        m_scene_rotation = QuatFromJson(value["rotation"]);
    if (Present(value, "scale"))
        m_scene_scale = VecFromJson(value["scale"]);
}

namespace TQSerialisation
{
void WriteCardRecord(TQ::FileHandle file, const CardRecord& card)
{
    WriteVec(file, card.m_user_position);
    WriteQuat(file, card.m_user_rotation);
    WriteVec(file, card.m_scene_position);
    WriteQuat(file, card.m_scene_rotation);
    WriteVec(file, card.m_scene_scale);
    for (const std::string* text : {&card.m_title, &card.m_description, &card.m_projectName, &card.m_shaderSettings,
                                    &card.m_imageFilename, &card.m_imageDataFull, &card.m_imageDataThumbnail})
        WriteText(file, *text);
    WriteInt(file, card.m_currentFrame);
    WriteBool(file, card.m_hasPose);
    if (!card.m_hasPose)
        return;
    WriteBool(file, card.m_has_2);
    WriteVec(file, card.m_position_2);
    WriteQuat(file, card.m_rotation_2);
    WriteVec(file, card.m_scale_2);
    WriteText(file, card.m_shaderSettings_2);
    WriteText(file, card.m_projectName_2);
}

void ReadCardRecord(TQ::FileHandle file, CardRecord& card)
{
    ReadVec(file, card.m_user_position);
    ReadQuat(file, card.m_user_rotation);
    ReadVec(file, card.m_scene_position);
    ReadQuat(file, card.m_scene_rotation);
    ReadVec(file, card.m_scene_scale);
    for (std::string* text : {&card.m_title, &card.m_description, &card.m_projectName, &card.m_shaderSettings,
                              &card.m_imageFilename, &card.m_imageDataFull, &card.m_imageDataThumbnail})
        ReadString(file, *text);
    ReadInt(file, card.m_currentFrame);
    ReadBool(file, card.m_hasPose);
    char block = 0;
    size_t got = 0;
    if (!file.Read(&block, 1, &got) || got != 1 || block == 0)
    {
        if (got == 1)
            card.m_has_2 = false;
        return;
    }
    card.m_has_2 = true;
    ReadVec(file, card.m_position_2);
    ReadQuat(file, card.m_rotation_2);
    ReadVec(file, card.m_scale_2);
    ReadString(file, card.m_shaderSettings_2);
    ReadString(file, card.m_projectName_2);
}
} // namespace TQSerialisation
