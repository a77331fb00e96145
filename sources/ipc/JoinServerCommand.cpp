#include "ipc/JoinServerCommand.h"

#include "ipc/CommandHost.h"
#include "startup/StateProcessorRegister.h"

void JoinServerCommand::Execute(const void* data, size_t size)
{
    const std::string accessCode = SplitFields(PayloadText(data, size), '\t')[0];
    const bool leave = accessCode == " ";
    if (!Host().GetMultiplayerSession())
        return ReplyMissing("a multiplayer client");

    ServerInfo server;
    if (!leave)
    {
        IPrivateRoomDirectory* rooms = Host().GetPrivateRoomDirectory();
        if (!rooms)
            return ReplyMissing("a private room service");
        server = rooms->FindPrivateRoom(accessCode);
        if (server.name == "DNE")
            return ReplyAndFinish("Could not find a server with access code: " + accessCode);
        if (server.procHash != StateProcessorRegister::GetProcessorHash())
            return ReplyAndFinish("This version of Zovista is not compatible with the selected server.");
    }

    RunAsCompletion([leave, server](IpcCommand& self) {
        IMultiplayerSession& client = *self.Host().GetMultiplayerSession();
        // The microphone cannot record to a file and speak to the room at once.
        IAudioRecording* recording = leave ? nullptr : self.Host().GetAudioRecording();
        if (recording && recording->IsRecording())
            recording->StopRecording();
        if (client.GetState() != 0)
        {
            client.Disconnect();
            client.Deinit();
        }
        if (leave)
            return self.ReplyAndFinish("Disconnecting from multiplayer server.");
        client.Init();
        // The looked-up server carries no access code, so none is compared.
        client.Connect(server, std::string());
        self.ReplyAndFinish("Connecting to the selected server.");
    });
}
