#pragma once

#include "startup/IStateProcessor.h"

#include <cstdint>
#include <memory>

// The processor of a state id, of the given scope; null for an id without one.
std::unique_ptr<IStateProcessor> CreateStateProcessor(uint32_t id, bool isGlobal);
