#pragma once

#include <string>

// One PACS server of the user's list. Every field is text as the user typed it;
// the port is decimal text and is read as a number only when a query connects.
struct DicomServerInfo
{
    // Shown to the user; never sent on the network.
    std::string name;
    // The server's application entity title: the called AE title of an association.
    std::string aeTitle;
    // Host name or IP address.
    std::string host;
    std::string port;
};
