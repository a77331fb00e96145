#include "toolchain/toolfactory/ToolFactory.h"

#include "toolchain/Tool.h"
#include "toolchain/ToolchainClassRegistry.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/ResourceXml.h"

#include <pugixml.hpp>

#include <algorithm>

namespace
{
const char* const kToolListFile = "Toolchain.xml";

std::shared_ptr<Tool> Find(const ToolFactory::ToolMap& tools, const std::string& name)
{
    const auto found = tools.find(name);
    return found == tools.end() ? nullptr : found->second;
}

std::shared_ptr<Tool> Initialised(std::shared_ptr<Tool> tool)
{
    if (tool)
        tool->InitScene();
    return tool;
}
} // namespace

ToolFactory::ToolFactory(Core* core) : m_core(core)
{
}

ToolFactory::~ToolFactory() = default;

ToolComponent* ToolFactory::CreateComponent(Tool* tool, const std::string& className)
{
    const IToolComponentCreator* creator = FindToolchainClass(className);
    return creator ? creator->Create(tool) : nullptr;
}

void ToolFactory::LoadToolchain(const std::shared_ptr<Toolchain>& toolchain)
{
    LogMessage(LogInfo, "Reading tools list: %s", kToolListFile);
    pugi::xml_document document;
    // What the parser delivers of a broken list is cut off at an arbitrary point:
    // no tools rather than some.
    if (ZV_LOAD_RESOURCE_XML(kToolListFile, document) != TQ::ResourceXmlResult::Read)
        return;

    // The display set first: its scenes are prepared while it is read.
    const pugi::xml_node list = document.child("tools");
    for (const pugi::xml_node entry : list.children("tool"))
        ReadTool(entry, toolchain, {&m_secondaryDisplayTools, &m_primaryDisplayTools, true});
    for (const pugi::xml_node entry : list.children("tool"))
        ReadTool(entry, toolchain, {&m_secondaryTools, &m_primaryTools, false});
}

void ToolFactory::ReadTool(const pugi::xml_node& entry, const std::shared_ptr<Toolchain>& toolchain,
                           const ToolSet& set)
{
    const std::string name = entry.attribute("name").as_string("");
    const std::string icon = entry.attribute("icon").as_string("");
    const std::string displayName = entry.attribute("displayName").as_string("");
    const std::string voiceCommand = entry.attribute("voiceCmd").as_string("");
    const std::string description = entry.child("description").attribute("text").as_string("");
    const int order = entry.attribute("order").as_int(0);

    // The first tool is hand 1's, the second hand 0's.
    const std::shared_ptr<Tool> tools[2] = {std::make_shared<Tool>(m_core, name), std::make_shared<Tool>(m_core, name)};
    for (const auto& tool : tools)
    {
        tool->SetOrder(order);
        tool->SetVoiceCommand(voiceCommand);
        tool->SetToolchain(toolchain);
    }

    for (const pugi::xml_node element : entry.children("component"))
    {
        const std::string className = element.attribute("class").as_string("");
        const bool queue = std::string(element.attribute("inputmode").as_string("")) == "queue";
        const int priority = element.attribute("priority").as_int(0);
        ToolComponent* components[2] = {CreateComponent(tools[0].get(), className),
                                        CreateComponent(tools[1].get(), className)};
        if (!components[0] || !components[1])
            continue;
        // The list's mode and priority are set after Init, so they win over whatever Init sets.
        for (ToolComponent* component : components)
            component->Init(element);
        for (ToolComponent* component : components)
        {
            component->SetInputMode(queue ? ToolComponent::Queue : ToolComponent::Always);
            component->SetPriority(priority);
        }
    }

    for (const auto& tool : tools)
        tool->SortComponents();

    if (set.display)
    {
        tools[0]->SetHandFlag(true);
        tools[1]->SetHandFlag(false);
        for (const auto& tool : tools)
            tool->InitScene();
    }
    for (const auto& tool : tools)
        tool->SetTexts(icon, displayName, description);
    if (!set.display)
    {
        tools[0]->SetHandFlag(true);
        tools[1]->SetHandFlag(false);
    }

    // A later entry of the same name replaces the earlier one.
    (*set.secondary)[name] = tools[0];
    (*set.primary)[name] = tools[1];
}

std::shared_ptr<Tool> ToolFactory::GetSecondaryTool(const std::string& name) const
{
    return Find(m_secondaryTools, name);
}

std::shared_ptr<Tool> ToolFactory::GetPrimaryTool(const std::string& name) const
{
    return Find(m_primaryTools, name);
}

std::shared_ptr<Tool> ToolFactory::GetInitialisedSecondaryTool(const std::string& name) const
{
    return Initialised(Find(m_secondaryTools, name));
}

std::shared_ptr<Tool> ToolFactory::GetInitialisedPrimaryTool(const std::string& name) const
{
    return Initialised(Find(m_primaryTools, name));
}

std::shared_ptr<Tool> ToolFactory::GetDisplayTool(const std::string& name, bool handFlag) const
{
    return Find(handFlag ? m_secondaryDisplayTools : m_primaryDisplayTools, name);
}

std::vector<std::pair<std::string, int>> ToolFactory::ListTools() const
{
    std::vector<std::pair<std::string, int>> tools;
    for (const auto& [name, tool] : m_secondaryTools)
        if (name != "ToolSelector")
            tools.emplace_back(name, tool->GetOrder());
    std::sort(tools.begin(), tools.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return tools;
}
