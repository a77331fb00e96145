#pragma once

#include <string>

class Tool;
class ToolComponent;

// Builds the tools of the tool list.
class ToolFactory
{
public:
    // A new component of the named class in its slot of the tool; null, with nothing
    // logged and the tool untouched, when no class has exactly that name.
    static ToolComponent* CreateComponent(Tool* tool, const std::string& className);
};
