#pragma once

namespace Platform
{
// Whether the calling thread has a current OpenGL context (GLX, or EGL when the
// process has loaded it).
bool HasCurrentGLContext();
} // namespace Platform
