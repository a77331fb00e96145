#pragma once

// The panels of the profiler window, drawn every frame in this order. They use
// the current GUI context and read the profiler registry and log.
namespace ProfilerPanels
{
void ApplyTheme();
void DrawStats();
void DrawGraphs();
void DrawThreadPools();
} // namespace ProfilerPanels
