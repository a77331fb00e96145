// A file of the framework's floor that reaches for the application core. The build
// must refuse it: the framework does not depend on the core, so the core's headers
// are not on its include path.
#include "core/Core.h"
