#pragma once

// Whether this thread has an OpenGL context to draw with. A host may call the
// application's drawing entry points from a thread, or before a window, that has
// none; OpenGL's loader would end the whole process on the first call. Logs once
// per call what was skipped ("what") and why when there is none.
bool CurrentGLContextFor(const char* what);
