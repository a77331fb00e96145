#include "tqframework/tqtexture/TextureManager.h"

#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqtexture/PVRReader.h"

TextureManager& TextureManager::GetInstance()
{
    static TextureManager* s_instance = new TextureManager();
    return *s_instance;
}

TQ::TexturePtr TextureManager::GetTexture(const std::string& name, bool sRGB)
{
    auto found = m_textures.find(name);
    if (found != m_textures.end())
    {
        if (TQ::TexturePtr alive = found->second.lock())
            return alive;
    }
    TQ::TexturePtr texture = Load(name, sRGB);
    m_textures[name] = texture;
    return texture;
}

bool TextureManager::HasTexture(const std::string& name) const
{
    return TQ::FileSystem::OpenFile(boost::filesystem::path(m_searchPath) / name, TQ::IFile::FILE_READ,
                                    TQ::Location::Resources)
        .Valid();
}

TQ::TexturePtr TextureManager::Load(const std::string& name, bool sRGB) const
{
    TQ::TexturePtr texture = TQ::Texture::Create();
    const TQ::FileHandle file = TQ::FileSystem::OpenFile(boost::filesystem::path(m_searchPath) / name, TQ::IFile::FILE_READ,
                                                       TQ::Location::Resources);
    ZVASSERT(file.Valid(), "Texture '%s' can not be found.", name.c_str());
    PVRReader::Read(texture, file, sRGB);
    return texture;
}
