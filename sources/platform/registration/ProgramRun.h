#pragma once

#include <string>
#include <vector>

// How a program run ended.
struct ProgramRun
{
    // False when the program could not be started; error says why.
    bool started = false;
    // The exit status; -1 when it did not exit by itself.
    int exitCode = -1;
    std::string error;

    bool Succeeded() const { return started && exitCode == 0; }
};

// Runs the program with the arguments, without a shell, and waits for it to end.
// A program that names no folder is looked up on PATH. Its standard input is
// empty; its standard output and error go to `outputFile`.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& outputFile);
