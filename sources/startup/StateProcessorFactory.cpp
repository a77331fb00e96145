#include "startup/StateProcessorFactory.h"

#include "startup/FixedStateProcessors.h"
#include "startup/VariableStateProcessors.h"

std::unique_ptr<IStateProcessor> CreateStateProcessor(uint32_t id, bool isGlobal)
{
    if (const FixedStateItems::Item* fixed = FixedStateItems::Find(id))
        return FixedStateItems::Create(*fixed, isGlobal);
    return CreateVariableStateProcessor(id, isGlobal);
}
