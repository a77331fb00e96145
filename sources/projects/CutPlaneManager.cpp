#include "projects/CutPlaneManager.h"

#include "projectfileio/metadata/DBAccessor.h"

CutPlaneManager::CutPlaneManager()
    : m_colors{{255, 51, 51, 255},  {0, 102, 0, 255},   {255, 153, 51, 255}, {255, 0, 255, 255},
               {255, 255, 51, 255}, {0, 255, 0, 255},   {0, 0, 255, 255},    {255, 153, 204, 255},
               {0, 255, 255, 255},  {127, 0, 255, 255}}
{
}

void CutPlaneManager::SetActiveHands(uint16_t hands)
{
    m_hand0 = uint8_t(hands & 0xFF);
    m_hand1 = uint8_t(hands >> 8);
}

glm::vec4 CutPlaneManager::GetColor(int index) const
{
    if (index < 0 || size_t(index) >= m_colors.size())
        return glm::vec4(0.0f);
    return m_colors[size_t(index)];
}

void CutPlaneManager::MoveColorToBack(int index)
{
    if (index < 0 || index >= kColorCount || size_t(index) >= m_colors.size())
        return;
    const glm::vec4 colour = m_colors[size_t(index)];
    m_colors.erase(m_colors.begin() + index);
    m_colors.push_back(colour);
}

void CutPlaneManager::LoadColorList(ProjectIO::DBAccessor& db)
{
    std::string key;
    if (!db.MakeKey("cutPlanesColorList", key))
        return;
    std::vector<glm::vec4> stored = db.Read<std::vector<glm::vec4>>(key, {});
    if (!stored.empty())
        m_colors = std::move(stored);
}
