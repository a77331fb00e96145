#pragma once

#include <string>

// Routes the engine's log to the terminal: warnings, errors and the lines that go
// with them reach standard error; information lines are dropped.
void InstallConsoleLog();

// Prints "zovista <command>: <message>" to standard error; gives the exit status 1.
int ReportFailure(const char* command, const std::string& message);
