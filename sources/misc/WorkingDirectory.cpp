#include "misc/WorkingDirectory.h"

#include "platform/memory/WorkingDirectory.h"

std::string GetWorkingDirectory() { return TQ::Platform::QueryWorkingDirectory(); }
