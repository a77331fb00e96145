#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class Tool;
class ToolComponent;

// Builds one component class for a tool: stores it in the tool's slot for the
// class's component type index and returns it.
class ToolchainClassCreator
{
public:
    virtual ~ToolchainClassCreator() = default;
    virtual std::shared_ptr<ToolComponent> Create(Tool& tool) const = 0;
};

using ToolchainClassMap = std::map<std::string, std::unique_ptr<ToolchainClassCreator>>;

// Every component class a tool can be built from, by class name. Filled at load,
// only read afterwards.
ToolchainClassMap& ToolchainClassRegistry();

// Logs the registration and stores the creator, replacing an earlier one.
void RegisterToolchainClass(const std::string& name, std::unique_ptr<ToolchainClassCreator> creator);
// The registered creator, or null.
const ToolchainClassCreator* FindToolchainClass(const std::string& name);

using ToolchainClassCreatorFactory = std::unique_ptr<ToolchainClassCreator> (*)();

struct ToolchainClassEntry
{
    const char* name;
    // Null until the class is part of the build.
    ToolchainClassCreatorFactory factory;
};

// The component classes in registration order.
const std::vector<ToolchainClassEntry>& ToolchainClassEntries();
// Registers every entry that has a creator; runs once at load.
void RegisterToolchainClasses();
