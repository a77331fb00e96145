#include "projects/voxelproject/VoxelProject.h"

#include "foundation/countingpointmanager/CountingHost.h"
#include "foundation/voxels/autoannotation/autocounting/counter/AutoCounterDisField.h"
#include "foundation/voxels/conversion/LiveProjectBuilder.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"

#include <cstdarg>
#include <cstdio>

// What the project writes on the room's text panel every frame, and the room's
// progress bar while an automatic count runs.

namespace
{
// One formatted line, cut at 1023 characters as the room keeps them.
std::string StatusLine(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

std::string StatusLine(const char* format, ...)
{
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    return line;
}
} // namespace

void VoxelProject::PushLiveStatusLines()
{
    ITextLineSink* room = m_host ? m_host->GetRoomTextLines() : nullptr;
    if (!room || !m_liveBuilder)
        return;
    if (m_liveFrameCount > 0)
        room->PushTextline(StatusLine("<c#ff7777ff>Live Project Frames Dropped:<b> %d%%</b></c>",
                                m_liveBuilder->GetDroppedFramesCount() * 100 / m_liveFrameCount));
    const float latency = m_liveBuilder->GetLastFrameSeconds();
    if (latency != -1.0f)
        room->PushTextline(StatusLine("<c#ff7777ff>Latency for Last Frame:<b> %.2f seconds</b></c>", double(latency)));
}

void VoxelProject::PushStatusLines()
{
    ITextLineSink* room = m_host ? m_host->GetRoomTextLines() : nullptr;
    if (!room)
        return;
    room->PushTextline(StatusLine("Project name: <c#a0a010ff>%s</c>", m_project.GetProjectName().c_str()));
    room->PushTextline(StatusLine("Current experiment: <c#dd733cff>%s</c>", m_currentExperiment.c_str()));
    room->PushTextline(StatusLine("Frame: <c#a0a010ff>%d</c>", GetCurrentFrameId() + 1));
    room->PushTextline(StatusLine("Total number of frames: <c#a0a010ff>%d</c>", GetFrameCount()));
    const std::string shader = m_renderSchemes && m_renderSchemes->GetRenderCount() > 0
                                   ? m_renderSchemes->GetCurrentRender().GetName()
                                   : std::string();
    room->PushTextline(StatusLine("Current shader: <c#a0a010ff>%s</c>", shader.c_str()));
}

void VoxelProject::FollowAutoCountProgress()
{
    ITextLineSink* room = m_host ? m_host->GetRoomTextLines() : nullptr;
    if (!room || !m_autoCounter)
        return;
    const float progress = m_autoCounter->GetProgress();
    if (!room->IsProgressBarOpen() && progress != 1.0f)
        room->OpenProgressBar("Auto Counting");
    room->UpdateProgressBar(progress);
    if (room->IsProgressBarOpen() && progress >= 1.0f)
        room->CloseProgressBar();
}
