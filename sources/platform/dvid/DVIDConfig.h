#pragma once

#include <string>

namespace DVID
{
// Where a project's 8-bit image data lives on a DVID server: the server's address,
// the UUID of the version node and the name of the data instance.
struct DVIDConfig
{
    std::string server;
    std::string uuid;
    std::string dataName;
    std::string user = "anonymous";
};
} // namespace DVID
