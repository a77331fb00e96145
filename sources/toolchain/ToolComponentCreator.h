#pragma once

#include "toolchain/Tool.h"
#include "toolchain/ToolchainClassRegistry.h"

#include <memory>

// The creator of class T: places a new T in its slot of the given tool.
template <class T>
class ToolComponentCreator : public IToolComponentCreator
{
public:
    ToolComponent* Create(Tool* tool) const override { return tool ? tool->AddComponent<T>() : nullptr; }
};

template <class T>
std::unique_ptr<IToolComponentCreator> MakeToolComponentCreator()
{
    return std::make_unique<ToolComponentCreator<T>>();
}

// Registers class T under its class name.
template <class T>
void RegisterToolchainClass(const char* name)
{
    RegisterToolchainClass(name, MakeToolComponentCreator<T>());
}
