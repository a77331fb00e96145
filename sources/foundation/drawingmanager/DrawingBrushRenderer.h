#pragma once

#include "foundation/drawingmanager/DrawingManager.h"

#include <array>
#include <memory>
#include <vector>

namespace TQ
{
class Camera;
class Shader;
class Texture;
} // namespace TQ

// The GPU side of the drawing store: the brush program ("FlatLitBrush" with its
// geometry stage, which grows each stroke into the plane or cube brush's surface)
// and the palette's 1x1 textures. Made lazily, on the frame thread that owns the
// context.
class DrawingBrushRenderer
{
public:
    DrawingBrushRenderer();
    ~DrawingBrushRenderer();

    std::shared_ptr<TQ::Texture> GetPaletteTexture(int index);
    // Draws the first count batches; a batch needs two indices to be drawn.
    void Draw(const TQ::Camera& camera, const std::vector<DrawingManager::Batch>& batches, int count);

private:
    std::array<std::shared_ptr<TQ::Texture>, DrawingManager::kPaletteSize> m_textures;
};
