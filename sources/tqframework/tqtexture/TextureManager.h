#pragma once

#include "tqframework/Texture.h"

#include <map>
#include <string>

// Hands out textures by file name, loading each PVR file from the resources on
// first use. Holds no texture alive: one released by all its users is read again
// when asked for next. Frame thread only.
class TextureManager
{
public:
    static TextureManager& GetInstance();

    // The first load decides the sRGB choice for as long as the texture lives.
    TQ::TexturePtr GetTexture(const std::string& name, bool sRGB);
    // Whether the texture file is installed, asked without raising an assertion.
    bool HasTexture(const std::string& name) const;
    // The folder names are relative to ("Textures/").
    void SetSearchPath(const std::string& folder) { m_searchPath = folder; }

private:
    TextureManager() = default;
    TQ::TexturePtr Load(const std::string& name, bool sRGB) const;

    std::map<std::string, std::weak_ptr<TQ::Texture>> m_textures;
    std::string m_searchPath;
};
