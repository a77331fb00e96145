#pragma once

#include "tqframework/tqgui/GUIActor.h"

#include <map>
#include <memory>
#include <string>

// Actor prototypes by the name that GUI documents give in an element's "actor"
// attribute. Filled at load, only read afterwards.
class GUIActorRegistry
{
public:
    // Created on first use, whatever the order of load-time work.
    static GUIActorRegistry& GetInstance();

    // Logs the registration and stores the prototype, replacing an earlier one.
    void Register(const std::string& name, std::unique_ptr<GUIActor> prototype);
    const GUIActor* Find(const std::string& name) const;
    // A new instance for one element, or null for a name that is not registered.
    std::unique_ptr<GUIActor> CreateActor(const std::string& name) const;
    size_t Size() const { return m_actors.size(); }

private:
    GUIActorRegistry() = default;

    std::map<std::string, std::unique_ptr<GUIActor>> m_actors;
};

