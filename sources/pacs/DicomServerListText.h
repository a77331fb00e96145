#pragma once

#include "pacs/DicomServerInfo.h"

#include <string>
#include <vector>

// The stored form of the server list: a JSON array with one object per server, its
// four members "aeTitle", "host", "name" and "port" all strings, written by the
// classic styled writer (three-space indentation, members in key order, a final
// newline). An empty list is written as "null\n".
std::string WriteDicomServerList(const std::vector<DicomServerInfo>& servers);

// Reads the stored form. Text that does not parse reads as an empty list. The
// elements of an array, or the member values of an object in key order, each give
// one server; a member that is a number or a boolean reads as its text, a missing
// or null one as empty text. An element whose member is an array or an object, or
// that is itself no object, is left out with a log line.
std::vector<DicomServerInfo> ReadDicomServerList(const std::string& text);
