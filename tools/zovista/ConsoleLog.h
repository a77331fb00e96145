#pragma once

// Routes the engine's log to the terminal: warnings, errors and the lines that go
// with them reach standard error; information lines are dropped.
void InstallConsoleLog();
