#pragma once

// The build number of the C interface. The application's own build number comes
// from its build information.
extern "C" int GetBuildNumber();
