#include "inworld/GUIFramebuffer.h"

#include "tqframework/OffscreenPassState.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <epoxy/gl.h>
#include <glm/mat4x4.hpp>

void DrawGUIIntoFramebuffer(GUIElement& gui, FBO& framebuffer, const glm::ivec2& dpi,
                            const std::function<void()>& overlay)
{
    const glm::ivec2 size = framebuffer.GetSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    // Drawn between the frame's passes: the document's quads face either way.
    const TQ::OffscreenPassState kept;
    framebuffer.Bind();
    glViewport(0, 0, size.x, size.y);
    glClear(GL_COLOR_BUFFER_BIT);
    TextEngine& engine = TextEngine::GetInstance();
    engine.SetViewportSize(size);
    engine.SetDPI(dpi.x, dpi.y);
    // The document spans -1..1 in height; x is scaled to the framebuffer's aspect.
    glm::mat4 matrix(1.0f);
    matrix[0][0] = float(size.y) / float(size.x);
    gui.Draw(matrix, true);
    if (overlay)
        overlay();
    if (engine.IsInitialised())
        engine.Flush();
    framebuffer.Unbind();
}
