#pragma once

#include "utilities/SafeFileName.h"

namespace DataLibraries
{
using ::SafeFileName;
} // namespace DataLibraries
