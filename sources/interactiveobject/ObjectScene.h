#pragma once

#include "interactiveobject/InteractiveObject.h"

#include <glm/vec3.hpp>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// The interactive objects of the room, in lists by key ("Default" for the
// application's own). Every operation holds the scene's mutex for its whole run,
// so any thread may use it; an object's Contains must not call back into the scene.
class ObjectScene
{
public:
    void Add(InteractiveObjectPtr object, const std::string& key);
    void AddList(const std::vector<InteractiveObjectPtr>& objects, const std::string& key);
    // Removes the first entry holding the object; the list's last entry takes its
    // place. False when the key or the object is not there.
    bool Remove(const InteractiveObjectPtr& object, const std::string& key);
    // Empties the key's list; the key stays.
    void RemoveAll(const std::string& key);
    // Drops every entry whose object nobody but the scene holds any more.
    void RemoveUnreferenced();
    // The enabled object containing the point: a nearer one replaces a farther one,
    // a higher priority replaces a lower one. Null when none contains it.
    InteractiveObjectPtr FindNearest(const glm::vec3& point, float tolerance) const;

private:
    std::unordered_map<std::string, std::vector<InteractiveObjectPtr>> m_lists;
    mutable std::mutex m_mutex;
};
