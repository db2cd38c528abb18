/*
 * Streams float frames through libsndfile into a WAV file. The open handle is the one sign that a
 * recording is live: the constructor sets it, a short write or Close clears it, and both Write and
 * Close return at once without it.
 */
#include "platform/audio/detail/WavRecorder.h"

#include <sndfile.h>

#include "platform/audio/AudioSubsystem.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace platform {

WavRecorder::WavRecorder(const std::filesystem::path& file, int sampleRate, int channels) : path_(file), channels_(channels) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    file_ = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!file_) throw AudioError("cannot write the recording '" + file.string() + "': " + sf_strerror(nullptr));
    // Loud mixes clip at full scale instead of wrapping around.
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

WavRecorder::~WavRecorder() { Close(); }

void WavRecorder::Write(const float* samples, long frames) {
    if (!file_ || frames <= 0) return;
    // The count is in frames, not floats: with 2 channels, 512 frames read 1024 floats from
    // `samples`.
    const sf_count_t n = sf_writef_float(file_, samples, frames);
    frames_ += n;
    if (n != frames) {
        // Logged before sf_close, because sf_strerror reads the error from the handle; clearing it
        // afterwards keeps Close from closing it twice.
        Log::Error("audio: writing the recording '{}' failed ({}); the recording ends here", path_.string(), sf_strerror(file_));
        Application::ReportFailure(1);
        sf_close(file_);
        file_ = nullptr;
    }
}

void WavRecorder::Close() {
    if (!file_) return;
    if (sf_close(file_) != 0) {
        Log::Error("audio: the recording '{}' could not be finished", path_.string());
        Application::ReportFailure(1);
    }
    file_ = nullptr;
}

} // namespace platform
