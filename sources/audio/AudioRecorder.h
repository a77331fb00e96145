#pragma once

#include "audio/AudioRecorderInput.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Records the microphone to MP3 files: one file per recording, named after the
// moment it started, in a folder of the user's Music folder chosen by the run's
// first recording. The audio scene feeds it every captured block while it records;
// the voice-recorder tool starts and stops it and lists the folder. Frame thread.
class AudioRecorder : public IAudioRecorderInput
{
public:
    // Gives the local time as a file-name text ("YYYY-MM-DD_hh-mm-ss").
    using TimeText = std::function<std::string()>;

    static constexpr int kSampleRate = 12000;
    // The bit rate asked of the encoder; the MP3 layer caps what it writes at this rate.
    static constexpr int64_t kBitRate = 192000;

    AudioRecorder();
    explicit AudioRecorder(TimeText timeText);
    // Finishes a running recording, so that its file stays playable.
    ~AudioRecorder() override;

    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    // Opens a new file and the encoder; only while idle. A failed step is reported
    // through the assertion hook and leaves the recorder idle.
    void StartRecording();
    // One captured block of 16-bit mono samples; nothing while idle, and nothing for
    // a byte count that is not a whole number of samples.
    void EncodeSamples(const char* samples, size_t byteCount) override;
    // Encodes what is still buffered, finishes the file and returns to idle; raises
    // both list-changed flags. A recording that received no samples leaves no file.
    // Nothing while idle.
    void StopRecording();

    int GetState() const override { return m_state; }
    bool IsRecording() const { return m_state == kRecording; }

    // The names of the files in the run's recording folder, as the file system lists
    // them; empty before the run's first recording.
    std::vector<std::string> ListRecordings() const;
    const std::string& GetRecordingFolder() const { return m_recordingFolder; }
    // The file of the running or the last recording.
    const std::string& GetFileName() const { return m_fileName; }

    // One flag per voice-recorder menu (the tool exists once per hand).
    std::pair<bool, bool> GetRecordingListsChanged() const { return m_listsChanged; }
    void SetRecordingListsChanged(bool first, bool second) { m_listsChanged = {first, second}; }
    std::pair<bool, bool> GetAreMenusDirty() const { return GetRecordingListsChanged(); }
    void SetAreMenusDirty(bool first, bool second) { SetRecordingListsChanged(first, second); }

private:
    struct Encoder;

    bool PrepareFolder();
    std::string NextFileName() const;
    // Removes the file of a recording that received no samples.
    void RemoveSilentRecording();

    TimeText m_timeText;
    std::unique_ptr<Encoder> m_encoder;
    int64_t m_samplesWritten = 0;
    int64_t m_lastWrittenDts = -1;
    int m_state = kIdle;
    std::string m_recordingFolder;
    std::string m_fileName;
    std::pair<bool, bool> m_listsChanged{false, false};
};
