#include "keyframes/ITrack.h"

#include "tqframework/logging/Logging.h"

namespace
{
void ReportMissingAddition(int line)
{
    LogMessage(LogError, "Attempt to use not implemented keyframe addition.");
    LogSourceLocation("keyframes\\itrack", line);
}
} // namespace

void ITrack::AddKeyFrame(int32_t, int32_t, const glm::mat4&)
{
    ReportMissingAddition(__LINE__);
}

void ITrack::AddKeyFrameWithState(int32_t, int32_t, bool)
{
    ReportMissingAddition(__LINE__);
}
