#include "toolchain/toolfactory/ToolParameter.h"

constinit const ToolParameter s_emptyParameter;
