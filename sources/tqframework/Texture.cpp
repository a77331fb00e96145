#include "tqframework/Texture.h"

#include "tqframework/GLHelpers.h"

#include <epoxy/gl.h>

namespace TQ
{
TexturePtr Texture::Create()
{
    TexturePtr texture(new Texture());
    if (GLEntryPointsLoaded())
        glGenTextures(1, &texture->m_name);
    return texture;
}

Texture::~Texture()
{
    // A generated name that was never bound is not yet a texture to glIsTexture,
    // but it still has to be given back; deleting a non-texture name is harmless.
    if (m_name != kNoName && m_name != 0 && GLEntryPointsLoaded())
        glDeleteTextures(1, &m_name);
    m_name = kNoName;
}

void Texture::Bind(int unit)
{
    m_unit = unit;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(m_isCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, m_name);
}

void Texture::Unbind()
{
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(m_unit));
    glBindTexture(m_isCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, 0);
}

void Texture::Bind3D(int unit)
{
    m_unit = unit;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_3D, m_name);
}

void Texture::Unbind3D()
{
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(m_unit));
    glBindTexture(GL_TEXTURE_3D, 0);
}

void Texture::BindMultisample(int unit)
{
    m_unit = unit;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, m_name);
}

void Texture::UnbindMultisample()
{
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(m_unit));
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
}
} // namespace TQ
