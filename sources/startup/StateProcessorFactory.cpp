#include "startup/StateProcessorFactory.h"

#include "startup/FixedStateProcessors.h"
#include "startup/StateProcessorRegister.h"
#include "startup/VariableStateProcessors.h"

std::unique_ptr<IStateProcessor> CreateStateProcessor(uint32_t id)
{
    for (const StateProcessorRegister::Item& item : StateProcessorRegister::GetItems())
    {
        if (item.id != id)
            continue;
        if (const FixedStateItems::Item* fixed = FixedStateItems::Find(id))
            return FixedStateItems::Create(*fixed, item.isGlobal);
        return CreateVariableStateProcessor(id, item.isGlobal);
    }
    return nullptr;
}
