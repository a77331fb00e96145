#pragma once

#include "misc/NarrowToFloat.h"
