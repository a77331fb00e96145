#pragma once

#include "toolchain/toolfactory/ToolParameter.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Core;
class Tool;
class ToolComponent;
class Toolchain;

namespace pugi
{
class xml_node;
}

// Builds the tools of the tool list "Toolchain.xml": every entry gives a tool for
// each hand, once in the live set that the user's hands hold and once in the
// display set that draws other users' tools. Hand flag 1 is the "secondary" hand.
class ToolFactory
{
public:
    using ToolMap = std::map<std::string, std::shared_ptr<Tool>>;

    explicit ToolFactory(Core* core);
    ~ToolFactory();
    ToolFactory(const ToolFactory&) = delete;
    ToolFactory& operator=(const ToolFactory&) = delete;

    // Reads the list into both sets; every tool keeps a weak reference to the
    // toolchain. A missing or unreadable list leaves both sets empty.
    void LoadToolchain(const std::shared_ptr<Toolchain>& toolchain);

    // Empty handles when no tool has the name.
    std::shared_ptr<Tool> GetSecondaryTool(const std::string& name) const;
    std::shared_ptr<Tool> GetPrimaryTool(const std::string& name) const;
    // The same, with the tool's scene prepared first.
    std::shared_ptr<Tool> GetInitialisedSecondaryTool(const std::string& name) const;
    std::shared_ptr<Tool> GetInitialisedPrimaryTool(const std::string& name) const;
    std::shared_ptr<Tool> GetDisplayTool(const std::string& name, bool handFlag) const;

    // Name and order of every selectable tool, by ascending order; tools of equal
    // order come in no defined order.
    std::vector<std::pair<std::string, int>> ListTools() const;

    // A new component of the named class in its slot of the tool; null, with nothing
    // logged and the tool untouched, when no class has exactly that name.
    static ToolComponent* CreateComponent(Tool* tool, const std::string& className);

    // The "parameter" children of the element by name; a later one of the same name
    // wins, one of an unknown type leaves its name without a parameter.
    static ToolParameterMap ReadParameters(const pugi::xml_node& element);
    // Empty when the type is none of the nine value kinds.
    static std::shared_ptr<ToolParameter> ParseParameter(const pugi::xml_node& element);
    // Never null: s_emptyParameter stands for a missing one. Valid while the map lives.
    static const ToolParameter* GetParameter(const ToolParameterMap& parameters, const std::string& name);
    static bool HasParameter(const ToolParameterMap& parameters, const std::string& name);
    // Four numbers "x y z w" as a vec4 parameter without name or type; the caller
    // owns it.
    static TypedToolParameter<glm::vec4>* MakeStringParameter(const std::string& text);

private:
    struct ToolSet
    {
        ToolMap* secondary;
        ToolMap* primary;
        bool display;
    };

    void ReadTool(const pugi::xml_node& entry, const std::shared_ptr<Toolchain>& toolchain, const ToolSet& set);

    ToolMap m_secondaryTools;
    ToolMap m_primaryTools;
    ToolMap m_secondaryDisplayTools;
    ToolMap m_primaryDisplayTools;
    Core* m_core = nullptr;
};
