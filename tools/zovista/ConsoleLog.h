#pragma once

#include <string>

// Routes the engine's log to the terminal: warnings and errors reach standard
// error, one line each; information lines and source locations are dropped.
void InstallConsoleLog();

// While it lives, the engine's log lines do not reach the terminal: the readers'
// complaints about files that are only being looked at (a folder's files probed for
// their kind) give way to the command's own line for each.
class ConsoleQuiet
{
public:
    ConsoleQuiet();
    ~ConsoleQuiet();
    ConsoleQuiet(const ConsoleQuiet&) = delete;
    ConsoleQuiet& operator=(const ConsoleQuiet&) = delete;
};

// Log lines that start with the prefix no longer reach the terminal: a command that
// prints a line of its own for what they report (the room's users) hides them.
void HideConsoleLines(const std::string& prefix);

// Says whether a progress line without its line break stands on the terminal: a log
// line that follows it starts on a line of its own.
void SetProgressLineOpen(bool open);

// Prints "zovista <command>: <message>" to standard error, on a line of its own after
// an open progress line; gives the exit status 1.
int ReportFailure(const char* command, const std::string& message);
