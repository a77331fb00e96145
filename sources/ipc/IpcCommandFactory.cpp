#include "ipc/IpcCommandFactory.h"

#include "ipc/CloseProjectsCommand.h"
#include "ipc/CommandHost.h"
#include "ipc/CreateProjectCommand.h"
#include "ipc/ExportShaderSettingsCommand.h"
#include "ipc/ImportShaderSettingsCommand.h"
#include "ipc/JoinServerCommand.h"
#include "ipc/LogInWithTokenCommand.h"
#include "ipc/NNGCommandId.h"
#include "ipc/OpenProjectsCommand.h"
#include "ipc/PlayPresentationCommand.h"
#include "ipc/RecordPresentationCommand.h"
#include "ipc/RefreshListsCommand.h"
#include "ipc/ShootConfettiCommand.h"
#include "ipc/ShowHUDMessageCommand.h"
#include "ipc/ShutDownCommand.h"

#include <utility>

namespace
{
template <class T>
std::shared_ptr<NNGCommand> Make(Core* core, std::shared_ptr<ICommandHost> host)
{
    return std::make_shared<T>(core, std::move(host));
}
} // namespace

std::shared_ptr<NNGCommand> IpcCommandFactory::Create(uint32_t id, Core* core, std::shared_ptr<ICommandHost> host)
{
    if (!host)
        return nullptr;
    switch (static_cast<NNGCommandId>(id))
    {
    case NNGCommandId::OpenProjects: return Make<OpenProjectsCommand>(core, std::move(host));
    case NNGCommandId::CreateProject: return Make<CreateProjectCommand>(core, std::move(host));
    case NNGCommandId::ImportShaderSettings: return Make<ImportShaderSettingsCommand>(core, std::move(host));
    case NNGCommandId::ExportShaderSettings: return Make<ExportShaderSettingsCommand>(core, std::move(host));
    case NNGCommandId::RefreshLists: return Make<RefreshListsCommand>(core, std::move(host));
    case NNGCommandId::PlayPresentation: return Make<PlayPresentationCommand>(core, std::move(host));
    case NNGCommandId::JoinServer: return Make<JoinServerCommand>(core, std::move(host));
    case NNGCommandId::ShootConfetti: return Make<ShootConfettiCommand>(core, std::move(host));
    case NNGCommandId::ShowHUDMessage: return Make<ShowHUDMessageCommand>(core, std::move(host));
    case NNGCommandId::LogInWithToken: return Make<LogInWithTokenCommand>(core, std::move(host));
    case NNGCommandId::ShutDown: return Make<ShutDownCommand>(core, std::move(host));
    case NNGCommandId::CloseProjects: return Make<CloseProjectsCommand>(core, std::move(host));
    case NNGCommandId::RecordPresentation: return Make<RecordPresentationCommand>(core, std::move(host));
    }
    return nullptr;
}
