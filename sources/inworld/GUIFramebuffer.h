#pragma once

#include <glm/vec2.hpp>

#include <functional>

class FBO;
class GUIElement;

// Draws a laid-out GUI document into a framebuffer of its own, with the text engine
// at the given density, and gives back the framebuffer, viewport and tests that were
// set before (TQ::OffscreenPassState). The
// overlay, when given, draws over the document before its text is flushed.
void DrawGUIIntoFramebuffer(GUIElement& gui, FBO& framebuffer, const glm::ivec2& dpi,
                            const std::function<void()>& overlay = {});
