#include "ipc/ImportShaderSettingsCommand.h"

#include "ipc/CommandHost.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <json/json.h>

#include <memory>

namespace
{
// The document of the one length-prefixed string the export writes; false for a
// length that the file cannot hold or for text that is not JSON.
bool ReadSettings(const std::string& path, Json::Value& settings)
{
    TQ::FileHandle file = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
    std::string text;
    if (!file.Valid() || !file.ReadString(text))
        return false;
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &settings, &errors);
}
} // namespace

void ImportShaderSettingsCommand::Execute(const void* data, size_t size)
{
    const std::string path = PayloadText(data, size);
    // On the frame thread, which draws with the same settings.
    RunAsFrameJob([path](IpcCommand& self) {
        if (!self.Host().HasCurrentProject())
            return self.ReplyAndFinish("Cannot import shader settings because no project is open.");
        if (!TQ::FileSystem::IsFile(path, TQ::Location::WorkingDir))
            return self.ReplyAndFinish("Could not open shader settings JSON file at \"" + path + "\".");
        Json::Value settings;
        if (!ReadSettings(path, settings) || !self.Host().SetRenderSettings(settings))
            return self.ReplyAndFinish("Could not read shader settings from \"" + path + "\".");
        self.ReplyAndFinish("Loaded shader settings from \"" + path + "\".");
    });
}
