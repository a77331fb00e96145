#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class Tool;
class ToolComponent;

// Builds one component class for a tool: stores it in the tool's slot for the
// class's component type index and returns it, valid while the slot holds it.
class IToolComponentCreator
{
public:
    virtual ~IToolComponentCreator() = default;
    virtual ToolComponent* Create(Tool* tool) const = 0;
};

using ToolchainClassMap = std::map<std::string, std::unique_ptr<IToolComponentCreator>>;

// Every component class a tool can be built from, by class name. Filled at load,
// only read afterwards.
ToolchainClassMap& ToolchainClassRegistry();

// Logs the registration and stores the creator, replacing an earlier one.
void RegisterToolchainClass(const std::string& name, std::unique_ptr<IToolComponentCreator> creator);
// The registered creator, or null.
const IToolComponentCreator* FindToolchainClass(const std::string& name);

using ToolComponentCreatorFactory = std::unique_ptr<IToolComponentCreator> (*)();

struct ToolchainClassEntry
{
    const char* name;
    // Null until the class is part of the build.
    ToolComponentCreatorFactory factory;
};

// The component classes in registration order.
const std::vector<ToolchainClassEntry>& ToolchainClassEntries();
// Registers every entry that has a creator; runs once at load.
void RegisterToolchainClasses();
