#pragma once

#include "startup/IStateProcessor.h"

#include <cstdint>
#include <memory>

// The processor of a state id, of the scope the register lists for it; null for
// an id without one.
std::unique_ptr<IStateProcessor> CreateStateProcessor(uint32_t id);

// One factory per id, for the register's item table.
template <uint32_t Id>
std::unique_ptr<IStateProcessor> MakeStateProcessor()
{
    return CreateStateProcessor(Id);
}
