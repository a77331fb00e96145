#pragma once

#include <cstdint>

// Small questions to the OpenGL context. Everything here runs on the thread that
// owns the context.

namespace TQ
{
// True while a context is current and its entry points may be called. GPU objects
// check it before deleting, so they can be destroyed without a graphics driver.
bool GLEntryPointsLoaded();
// Set by the window layer when it makes a context current or destroys it.
void SetGLEntryPointsLoaded(bool loaded);
} // namespace TQ

// True when the current context lists the extension (exact, case-sensitive). The
// list is read once per process, from the context current at the first call.
bool CheckExtension(const char* name);
bool HasGeometryShaders();
bool HasSPIRV();
bool HasShader4();

// Drains the context's error queue, logging each error's name when log is set;
// true when there was any.
bool CheckGLError(bool log);
// The name CheckGLError logs for an error code.
const char* GLErrorName(uint32_t code);

// Colours console text: the first value is the low byte of the text attribute, the
// second the high byte.
void SetConsoleColor(int low, int high);
