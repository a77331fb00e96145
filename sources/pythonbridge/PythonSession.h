#pragma once

// Holds the interpreter for one bridge call. Starts an interpreter when none runs;
// it stays running afterwards (ending it would leave the arrays handed out and
// numpy's cached interface dangling), and is given back to other threads between
// calls.
class PythonSession
{
public:
    // With numpy: its C interface is imported first.
    explicit PythonSession(bool withNumpy = true);
    ~PythonSession();
    PythonSession(const PythonSession&) = delete;
    PythonSession& operator=(const PythonSession&) = delete;

    // numpy's C interface is there (imported once per process); logs when it is not.
    bool HasNumpy() const { return m_numpy; }

private:
    int m_state;
    bool m_startedHere = false;
    bool m_numpy = false;
};
