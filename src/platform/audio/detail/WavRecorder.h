#pragma once
// Writes rendered sound into a WAV file (16-bit PCM, clipped), for recordings of a run. A recording
// that cannot be written to its end makes the program's exit status 1.
#include <filesystem>
#include <string>

typedef struct sf_private_tag SNDFILE;

namespace platform {

class WavRecorder {
public:
    // Creates (or replaces) the file; throws AudioError when it cannot be written.
    WavRecorder(const std::filesystem::path& file, int sampleRate, int channels);
    ~WavRecorder();
    WavRecorder(const WavRecorder&) = delete;
    WavRecorder& operator=(const WavRecorder&) = delete;

    // Appends interleaved float frames. A failed write is reported once and ends the recording.
    void Write(const float* samples, long frames);
    // Finishes the file (its header holds the final length). Later writes are ignored.
    void Close();

    bool open() const { return file_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }
    long long framesWritten() const { return frames_; }

private:
    std::filesystem::path path_;
    SNDFILE* file_ = nullptr;
    int channels_;
    long long frames_ = 0;
};

} // namespace platform
