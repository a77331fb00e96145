#include "foundation/voxels/renderschemes/TextureReadBack.h"

#include <epoxy/gl.h>

Raster ReadTextureRGBA8(TQ::Texture& texture)
{
    texture.Bind(0);
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    Raster pixels = Raster::ConstructEmpty(Raster::RGBA8, glm::ivec3(width, height, 1));
    if (pixels.GetDataSize() > 0)
    {
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.GetData());
    }
    texture.Unbind();
    return pixels;
}
