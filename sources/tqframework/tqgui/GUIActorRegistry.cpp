#include "tqframework/tqgui/GUIActorRegistry.h"

#include "tqframework/logging/Logging.h"

GUIActorRegistry& GUIActorRegistry::GetInstance()
{
    static GUIActorRegistry s_instance;
    return s_instance;
}

void GUIActorRegistry::Register(const std::string& name, std::unique_ptr<GUIActor> prototype)
{
    LogMessage(LogInfo, "Registered GUI actor %s class", name.c_str());
    m_actors[name] = std::move(prototype);
}

const GUIActor* GUIActorRegistry::Find(const std::string& name) const
{
    const auto found = m_actors.find(name);
    return found == m_actors.end() ? nullptr : found->second.get();
}

std::unique_ptr<GUIActor> GUIActorRegistry::CreateActor(const std::string& name) const
{
    const GUIActor* prototype = Find(name);
    return prototype ? prototype->Clone() : nullptr;
}
