#pragma once

#include "startup/IStateProcessor.h"

#include <cstdint>
#include <memory>

// The items whose payload varies in length: strings, lists, maps, rasters, the
// user audio buffers and the supplemental image. Null for any other id.
std::unique_ptr<IStateProcessor> CreateVariableStateProcessor(uint32_t id, bool isGlobal);
