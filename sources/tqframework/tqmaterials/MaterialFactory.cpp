#include "tqframework/tqmaterials/MaterialFactory.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/ResourceXml.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <pugixml.hpp>

MaterialFactory::MaterialFactory(const char* listFile) : m_listFile(listFile)
{
    LogMessage(LogInfo, "Reading material list: %s", listFile);
    pugi::xml_document document;
    if (ZV_LOAD_RESOURCE_XML(listFile, document) != TQ::ResourceXmlResult::Read)
        return;
    for (pugi::xml_node element : document.child("materials").children("material"))
        m_materials[element.attribute("name").as_string("")] = TQ::MaterialLibrary::GetInstance().LoadMaterial(element);
}

TQ::MaterialPtr MaterialFactory::FindMaterial(const std::string& name) const
{
    const auto found = m_materials.find(name);
    return found == m_materials.end() ? nullptr : found->second;
}

std::string MaterialFactory::TextureFileName(const std::string& modelFile)
{
    if (modelFile.size() < 3)
        return modelFile + "pvr";
    return modelFile.substr(0, modelFile.size() - 3) + "pvr";
}

std::string MaterialFactory::ChooseKind(const ModelMaterialDesc& description, std::vector<std::string>& textures)
{
    textures.clear();
    const ModelMaterialParam& emission = description.params[ModelMaterialDesc::Emission];
    const ModelMaterialParam& ambient = description.params[ModelMaterialDesc::Ambient];
    const ModelMaterialParam& diffuse = description.params[ModelMaterialDesc::Diffuse];
    const ModelMaterialParam& transparency = description.params[ModelMaterialDesc::Transparency];

    if (transparency.kind == ModelMaterialParam::ColorOrValue && transparency.value > 0.8f)
        return "GlassDisplay";
    if (diffuse.kind == ModelMaterialParam::Texture)
    {
        if (ambient.kind == ModelMaterialParam::Texture)
        {
            textures.push_back(TextureFileName(ambient.texture));
            return "UnlitTexture";
        }
        if (emission.kind == ModelMaterialParam::Texture)
        {
            textures.push_back(TextureFileName(diffuse.texture));
            textures.push_back(TextureFileName(emission.texture));
            return "LitTextureLightmap";
        }
        textures.push_back(TextureFileName(diffuse.texture));
        return "LitTexture";
    }
    return "LitColor";
}

TQ::MaterialInstancePtr MaterialFactory::CreateMaterial(const ModelMaterialDesc& description, const std::string&)
{
    std::vector<std::string> textures;
    const std::string kind = ChooseKind(description, textures);
    const TQ::MaterialPtr material = FindMaterial(kind);
    if (!material)
    {
        LogMessage(LogError, "Material \"%s\" is not in %s", kind.c_str(), m_listFile.c_str());
        return nullptr;
    }
    TQ::MaterialInstancePtr instance = material->CreateInstance("MaterialFactory" + kind);
    for (const std::string& texture : textures)
        instance->GetTextures().push_back(TextureManager::GetInstance().GetTexture(texture, true));
    return instance;
}
