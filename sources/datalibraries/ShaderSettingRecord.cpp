#include "datalibraries/ShaderSettingRecord.h"

#include "datalibraries/RecordFile.h"

#include "projectfileio/metadata/DBAccessor.h"
#include "projectfileio/metadata/ShaderSettingKeys.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

namespace
{
namespace Keys = ProjectIO::ShaderSettingKeys;
using DataLibraries::ReadRecordString;
using DataLibraries::WriteRecordString;

const std::string kRendersPrefix = std::string(Keys::kRenders) + "::";
} // namespace

void ShaderSettingRecord::Capture(const ProjectIO::DBAccessor& db)
{
    activeRenderer = Keys::ReadActiveRenderer(db);
    palette = Keys::ReadPalette(db);
    std::string key;
    renders.clear();
    if (db.MakeKey(kRendersPrefix, key))
        db.ReadAllStrings(key, renders);
    colorSwitch = db.MakeKey(Keys::kColorSwitch, key) ? db.ReadIntVector(key, {}) : std::vector<int32_t>();
}

void ShaderSettingRecord::Apply(ProjectIO::DBAccessor& db) const
{
    Keys::WriteActiveRenderer(db, activeRenderer);
    Keys::WritePalette(db, palette);
    std::string key;
    for (const auto& [stored, value] : renders)
    {
        // The source's experiment gives way to the target's: the key is taken from
        // "renders" on.
        const size_t tail = stored.find(Keys::kRenders);
        if (tail == std::string::npos)
        {
            LogMessage(LogWarning, "The shader setting \"%s\" holds the key \"%s\", which names no render value; it "
                                   "was not applied.", name.c_str(), stored.c_str());
            continue;
        }
        if (db.MakeKey(stored.substr(tail), key))
            db.WriteString(key, value);
    }
    if (version >= kColorSwitchVersion && db.MakeKey(Keys::kColorSwitch, key))
        db.WriteIntVector(key, colorSwitch);
}

void ShaderSettingRecord::Read(const TQ::FileHandle& file)
{
    TQSerialisation::ReadUInt(file, version);
    ReadRecordString(file, name);
    ReadRecordString(file, activeRenderer);
    TQSerialisation::ReadInt(file, palette);
    // Each count is checked against the bytes left before anything is sized.
    const int32_t pairs = TQSerialisation::ReadCount(file);
    renders.clear();
    for (int32_t i = 0; i < pairs; ++i)
    {
        std::pair<std::string, std::string> pair;
        ReadRecordString(file, pair.first);
        ReadRecordString(file, pair.second);
        renders.push_back(std::move(pair));
    }
    colorSwitch.clear();
    if (version < kColorSwitchVersion)
        return;
    colorSwitch.resize(static_cast<size_t>(TQSerialisation::ReadCount(file)));
    for (int32_t& colour : colorSwitch)
        TQSerialisation::ReadInt(file, colour);
}

void ShaderSettingRecord::Write(const TQ::FileHandle& file) const
{
    TQSerialisation::WriteUInt(file, version);
    WriteRecordString(file, name);
    WriteRecordString(file, activeRenderer);
    TQSerialisation::WriteInt(file, palette);
    TQSerialisation::WriteInt(file, static_cast<int32_t>(renders.size()));
    for (const auto& [key, value] : renders)
    {
        WriteRecordString(file, key);
        WriteRecordString(file, value);
    }
    if (version < kColorSwitchVersion)
        return;
    TQSerialisation::WriteInt(file, static_cast<int32_t>(colorSwitch.size()));
    for (const int32_t colour : colorSwitch)
        TQSerialisation::WriteInt(file, colour);
}
