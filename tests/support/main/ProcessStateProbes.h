#pragma once

namespace ZvTest
{
// Adds the probes (TestIsolation::AddProbe) of the process-wide state that tests
// change: the resource search lists, the settings store and its file, the log sink
// and the message-box provider.
void AddProcessStateProbes();
} // namespace ZvTest
