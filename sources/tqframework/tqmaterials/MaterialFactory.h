#pragma once

#include "tqframework/tqmaterials/Material.h"
#include "tqframework/tqmaterials/ModelMaterialDesc.h"

#include <map>
#include <string>

namespace TQ
{
// Turns a model's material description into an instance of a built-in material.
class IMaterialFactory
{
public:
    virtual ~IMaterialFactory() = default;
    virtual MaterialInstancePtr CreateMaterial(const ModelMaterialDesc& description, const std::string& name) = 0;
};
} // namespace TQ

// Reads the named materials of "Materials.xml" and hands out the five built-in
// kinds: "GlassDisplay", "UnlitTexture", "LitTextureLightmap", "LitTexture", "LitColor".
class MaterialFactory : public TQ::IMaterialFactory
{
public:
    static constexpr const char* kMaterialsFile = "Materials.xml";

    // Reads the material list from the resources; tests name another list.
    explicit MaterialFactory(const char* listFile = kMaterialsFile);

    // Null, with a log line, when the list lacks the chosen kind.
    TQ::MaterialInstancePtr CreateMaterial(const ModelMaterialDesc& description, const std::string& name) override;

    TQ::MaterialPtr FindMaterial(const std::string& name) const;
    // The kind the description gets, and the texture files (with "pvr" for the
    // last three characters) in unit order.
    static std::string ChooseKind(const ModelMaterialDesc& description, std::vector<std::string>& textures);
    static std::string TextureFileName(const std::string& modelFile);

private:
    std::string m_listFile;
    std::map<std::string, TQ::MaterialPtr> m_materials;
};
