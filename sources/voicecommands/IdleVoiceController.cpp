#include "IdleVoiceController.h"

#include "tqframework/logging/Logging.h"

namespace VoiceCmd
{
IdleVoiceController::IdleVoiceController()
{
    LogMessage(LogInfo, "Voice commands: no speech recogniser is available; spoken commands are not recognised");
}
} // namespace VoiceCmd
