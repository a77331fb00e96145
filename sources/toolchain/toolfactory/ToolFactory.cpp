#include "toolchain/toolfactory/ToolFactory.h"

#include "toolchain/ToolchainClassRegistry.h"

ToolComponent* ToolFactory::CreateComponent(Tool* tool, const std::string& className)
{
    const IToolComponentCreator* creator = FindToolchainClass(className);
    return creator ? creator->Create(tool) : nullptr;
}
