#pragma once

// Kills the fault writer before one chosen step that changes a folder's entries (a
// rename, an exchange, a removal of a file or folder), so that a test can stop an
// operation between any two of its steps. The writer's own definitions of those calls
// stand in for the C library's, for its own code and for the libraries it loads.
namespace ZvTest::FileStepKiller
{
// From now on, counts the steps and kills the process (SIGKILL) before step `step`
// (1 for the first); 0 only counts.
void Arm(int step);
// Stops counting; the number of steps counted since Arm.
int Disarm();
} // namespace ZvTest::FileStepKiller
