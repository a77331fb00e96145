#include "core/CoreAudioRecording.h"

#include "audio/AudioRecorder.h"
#include "core/Core.h"

bool CoreAudioRecording::IsRecording()
{
    const AudioRecorder* recorder = m_core.GetAudioRecorder();
    return recorder && recorder->IsRecording();
}

void CoreAudioRecording::StopRecording()
{
    if (AudioRecorder* recorder = m_core.GetAudioRecorder())
        recorder->StopRecording();
}
