#pragma once

class zvApplication;
struct GLFWwindow;

// What the engine does after a crash, before the process ends with the crash's
// status. On the thread whose context is the window's (the frame thread) the project
// closes and the application is freed as at a shut-down. Any other thread can
// release no GPU object: there only what the open projects still owe their files
// (changed mask blocks) is written, on a helper thread that gets a few seconds, so
// that a crashed thread holding what the writing needs cannot keep the process up.
void RunCrashPostMortem(zvApplication& app, GLFWwindow* window);
