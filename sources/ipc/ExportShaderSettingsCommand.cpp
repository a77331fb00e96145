#include "ipc/ExportShaderSettingsCommand.h"

#include "ipc/CommandHost.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <json/json.h>

#include <cstdint>
#include <limits>

namespace
{
enum class Written
{
    NotOpened,
    Failed,
    Done,
};

// The text as one length-prefixed string; the file is closed on return.
Written WriteSettings(const std::string& path, const std::string& text)
{
    TQ::FileHandle file = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_WRITE, TQ::Location::WorkingDir);
    if (!file.Valid())
        return Written::NotOpened;
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return Written::Failed;
    return file.WriteInt(static_cast<int32_t>(text.size())) && file.WriteString(text) ? Written::Done
                                                                                       : Written::Failed;
}
} // namespace

void ExportShaderSettingsCommand::Execute(const void* data, size_t size)
{
    const std::string path = PayloadText(data, size);
    // On the frame thread, which draws with the same settings.
    RunAsFrameJob([path](IpcCommand& self) {
        Json::Value settings;
        if (!self.Host().GetRenderSettings(settings))
            return self.ReplyAndFinish("Cannot export shader settings because no project is open.");

        // Compact: one line, ending in a line feed.
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";
        switch (WriteSettings(path, Json::writeString(builder, settings) + "\n"))
        {
        case Written::NotOpened: return self.ReplyAndFinish("Could not open file \"" + path + "\" for writing.");
        case Written::Failed: return self.ReplyAndFinish("Could not write shader settings to \"" + path + "\".");
        case Written::Done: break;
        }
        self.ReplyAndFinish("Exported shader settings to \"" + path + "\".");
    });
}
