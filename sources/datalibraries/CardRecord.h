#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <string>

namespace Json
{
class Value;
}

// One saved view: the projects, where the viewer stood, where each project was
// placed, the time point, the render settings, a title, a description and a picture.
class CardRecord
{
public:
    CardRecord() = default;

    glm::vec3 m_user_position{0.0f};
    glm::quat m_user_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_scene_position{0.0f};
    glm::quat m_scene_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_scene_scale{1.0f};
    glm::vec3 m_position_2{0.0f};
    glm::quat m_rotation_2{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_scale_2{1.0f};
    std::string m_title;
    std::string m_description;
    std::string m_projectName;
    std::string m_projectName_2;
    std::string m_shaderSettings;
    std::string m_shaderSettings_2;
    std::string m_imageFilename;
    std::string m_imageDataFull;
    std::string m_imageDataThumbnail;
    int32_t m_currentFrame = -1;
    bool m_hasPose = false;
    bool m_has_2 = false;

    Json::Value ToJson() const;
    void FromJson(Json::Value value);
    // True when a position or a rotation was found.
    bool PoseFromJson(Json::Value value);
    void ScenePoseFromJson(Json::Value value);
};

// Card ids to cards.
using ProjectCards = std::map<std::string, CardRecord>;

namespace TQSerialisation
{
// The binary form of a card at the handle's position: the value of a store entry
// and the whole content of a ".zvc" file. A short read or write throws.
void WriteCardRecord(TQ::FileHandle file, const CardRecord& card);
void ReadCardRecord(TQ::FileHandle file, CardRecord& card);
} // namespace TQSerialisation
