#include "projectfileio/metadata/ShaderSettingKeys.h"

#include "projectfileio/metadata/DBAccessor.h"

namespace ProjectIO::ShaderSettingKeys
{
std::string ReadActiveRenderer(const DBAccessor& db)
{
    std::string key;
    return db.MakeKey(kActiveRenderer, key) ? db.ReadString(key, "") : std::string();
}

bool WriteActiveRenderer(DBAccessor& db, const std::string& name)
{
    std::string key;
    if (!db.MakeKey(kActiveRenderer, key))
        return false;
    db.WriteString(key, name);
    return true;
}

int32_t ReadPalette(const DBAccessor& db)
{
    std::string key;
    return db.MakeKey(kPalette, key) ? db.ReadRawInt(key, 0) : 0;
}

bool WritePalette(DBAccessor& db, int32_t palette)
{
    std::string key;
    return db.MakeKey(kPalette, key) && db.WriteRawInt(key, palette);
}
} // namespace ProjectIO::ShaderSettingKeys
