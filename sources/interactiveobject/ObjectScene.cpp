#include "interactiveobject/ObjectScene.h"

#include <glm/geometric.hpp>

void ObjectScene::Add(InteractiveObjectPtr object, const std::string& key)
{
    std::lock_guard lock(m_mutex);
    m_lists[key].push_back(std::move(object));
}

void ObjectScene::AddList(const std::vector<InteractiveObjectPtr>& objects, const std::string& key)
{
    std::lock_guard lock(m_mutex);
    std::vector<InteractiveObjectPtr>& list = m_lists[key];
    list.insert(list.end(), objects.begin(), objects.end());
}

bool ObjectScene::Remove(const InteractiveObjectPtr& object, const std::string& key)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_lists.find(key);
    if (found == m_lists.end())
        return false;
    std::vector<InteractiveObjectPtr>& list = found->second;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == object)
        {
            list[i] = std::move(list.back());
            list.pop_back();
            return true;
        }
    return false;
}

void ObjectScene::RemoveAll(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    if (const auto found = m_lists.find(key); found != m_lists.end())
        found->second.clear();
}

void ObjectScene::RemoveUnreferenced()
{
    std::lock_guard lock(m_mutex);
    for (auto& [key, list] : m_lists)
    {
        size_t i = 0;
        while (i < list.size())
        {
            if (list[i].use_count() == 1)
            {
                list[i] = std::move(list.back());
                list.pop_back();
                continue;
            }
            ++i;
        }
    }
}

InteractiveObjectPtr ObjectScene::FindNearest(const glm::vec3& point, float tolerance) const
{
    std::lock_guard lock(m_mutex);
    InteractiveObjectPtr best;
    float bestDistance = 1000000.0f;
    int bestPriority = 0;
    for (const auto& [key, list] : m_lists)
        for (const InteractiveObjectPtr& object : list)
        {
            if (!object->m_enabled || !object->Contains(point, tolerance))
                continue;
            const float distance = glm::distance(point, object->GetPosition());
            if (distance < bestDistance || object->m_priority > bestPriority)
            {
                best = object;
                bestDistance = distance;
                bestPriority = object->m_priority;
            }
        }
    return best;
}
