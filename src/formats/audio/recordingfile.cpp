// SPDX-License-Identifier: GPL-3.0-or-later
#include "recordingfile.h"

#include "sndfilelibrary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// libsndfile refuses more channels than this; the check bounds the buffer.
constexpr int kMostChannels = 1024;
// Samples decoded at a time, whatever is asked for and however many channels.
constexpr std::size_t kSamplesPerRead = 65536;

// Identifies the opened file by its size and modification time (seconds and nanoseconds). Read
// compares the descriptor's current identity with the one taken at open, and any difference gives
// no samples.
struct TIdentity {
    off_t size = 0;
    timespec changed{};
    bool operator==(const TIdentity& other) const {
        return size == other.size && changed.tv_sec == other.changed.tv_sec &&
               changed.tv_nsec == other.changed.tv_nsec;
    }
};

// Gives nullopt when fstat fails or the descriptor is not a regular file, such as a directory or a
// pipe, so OpenRecordingFile turns those down.
std::optional<TIdentity> IdentityOf(int descriptor) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return TIdentity{status.st_size, status.st_mtim};
}

// The open file for libsndfile, read with pread so that reads never share a position.
struct TDescriptorFile {
    int descriptor = -1;
    // The size taken at open. Reads never go past it, even if the file grows.
    sf_count_t size = 0;
    // libsndfile's own offset, moved only by DescriptorSeek and DescriptorRead. Each stream keeps
    // its own, so streams over one descriptor do not disturb each other.
    sf_count_t position = 0;
};

TDescriptorFile& FileOf(void* user) {
    return *static_cast<TDescriptorFile*>(user);
}

sf_count_t DescriptorLength(void* user) {
    return FileOf(user).size;
}

// SEEK_SET, and any other whence, counts from 0. Example: with size 1000, SEEK_END with offset -10
// gives 990. A negative target returns -1 and leaves the position as it was. A target past the end
// is accepted, and reads there give 0.
sf_count_t DescriptorSeek(sf_count_t offset, int whence, void* user) {
    TDescriptorFile& file = FileOf(user);
    sf_count_t base = whence == SEEK_CUR ? file.position : whence == SEEK_END ? file.size : 0;
    if (base + offset < 0) return -1;
    file.position = base + offset;
    return file.position;
}

// Reads at most up to the recorded size. Example: at position 990 with size 1000, a count of 64
// reads 10 bytes. A failed or empty pread returns 0, which libsndfile takes as the end of the
// data, and a short read advances only by what arrived.
sf_count_t DescriptorRead(void* ptr, sf_count_t count, void* user) {
    TDescriptorFile& file = FileOf(user);
    if (count <= 0 || file.position >= file.size) return 0;
    sf_count_t wanted = std::min(count, file.size - file.position);
    ssize_t got = pread(file.descriptor, ptr, static_cast<std::size_t>(wanted), file.position);
    if (got <= 0) return 0;
    file.position += got;
    return got;
}

// Streams are opened with SFM_READ, so writing always reports zero bytes.
sf_count_t DescriptorWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t DescriptorTell(void* user) {
    return FileOf(user).position;
}

// An open libsndfile stream over the descriptor, closed when it goes.
class TOpenStream {
  public:
    // file_ is a member, so the pointer handed to sf_open_virtual lives as long as the stream.
    // Copying is deleted because a copy would close the same SNDFILE twice. Sound() stays null
    // when libsndfile is not loaded, rejects the data, or reports a channel count outside 1 to
    // 1024 or a non-positive sample rate.
    TOpenStream(int descriptor, sf_count_t size) : file_{descriptor, size, 0} {
        const TSndfileFunctions* sf = SndfileLibrary();
        if (!sf) return;
        SF_VIRTUAL_IO io{DescriptorLength, DescriptorSeek, DescriptorRead, DescriptorWrite,
                         DescriptorTell};
        sound_ = sf->sf_open_virtual(&io, SFM_READ, &info_, &file_);
        if (sound_ &&
            (info_.channels < 1 || info_.channels > kMostChannels || info_.samplerate <= 0)) {
            sf->sf_close(sound_);
            sound_ = nullptr;
        }
    }
    ~TOpenStream() {
        if (sound_) SndfileLibrary()->sf_close(sound_);
    }
    TOpenStream(const TOpenStream&) = delete;
    TOpenStream& operator=(const TOpenStream&) = delete;

    SNDFILE* Sound() const { return sound_; }
    const SF_INFO& Info() const { return info_; }

  private:
    TDescriptorFile file_;
    SF_INFO info_{};
    SNDFILE* sound_ = nullptr;
};

// Owns the descriptor and closes it on destruction. The rate and frame count are taken from the
// header once, at open.
class TRecordingFile final : public TRecordingSource {
  public:
    TRecordingFile(std::string path, int descriptor, TIdentity identity, std::int64_t rate,
                   std::int64_t frames)
        : path_(std::move(path)), descriptor_(descriptor), identity_(identity), rate_(rate),
          frames_(frames) {}
    ~TRecordingFile() override { close(descriptor_); }
    TRecordingFile(const TRecordingFile&) = delete;
    TRecordingFile& operator=(const TRecordingFile&) = delete;

    const std::string& Path() const override { return path_; }
    std::int64_t SampleRate() const override { return rate_; }
    std::int64_t Frames() const override { return frames_; }

    // Each call opens a fresh stream over the kept descriptor, seeks to firstFrame and averages
    // every frame's channels into one mono sample. It returns the frames written, fewer than asked
    // at the end of the file or after a failed decode, and leaves the rest of out untouched.
    // Example: with 2 channels, framesPerRead is 32768, so 100000 frames are decoded as 32768,
    // 32768, 32768 and 1696.
    std::size_t Read(std::int64_t firstFrame, std::span<float> out) const override {
        if (firstFrame < 0 || firstFrame >= frames_ || out.empty()) return 0;
        std::optional<TIdentity> now = IdentityOf(descriptor_);
        if (!now || !(*now == identity_)) return 0;
        // identity_.size equals the current size here, because the identity check has just passed.
        TOpenStream stream(descriptor_, static_cast<sf_count_t>(identity_.size));
        if (!stream.Sound()) return 0;
        const TSndfileFunctions& sf = *SndfileLibrary();
        if (sf.sf_seek(stream.Sound(), firstFrame, SEEK_SET) < 0) return 0;
        const auto channels = static_cast<std::size_t>(stream.Info().channels);
        // Channels never exceed 1024, so each decode takes at least 64 frames and the scratch
        // buffer holds at most 65536 floats.
        const std::size_t framesPerRead = std::max<std::size_t>(1, kSamplesPerRead / channels);
        std::vector<float> frames(framesPerRead * channels);
        std::size_t done = 0;
        while (done < out.size()) {
            std::size_t want = std::min(framesPerRead, out.size() - done);
            sf_count_t got =
                sf.sf_readf_float(stream.Sound(), frames.data(), static_cast<sf_count_t>(want));
            if (got <= 0) break;
            for (sf_count_t f = 0; f < got; ++f) {
                float sum = 0;
                for (std::size_t c = 0; c < channels; ++c)
                    sum += frames[static_cast<std::size_t>(f) * channels + c];
                out[done + static_cast<std::size_t>(f)] = sum / static_cast<float>(channels);
            }
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

  private:
    std::string path_;
    int descriptor_;
    TIdentity identity_;
    std::int64_t rate_;
    std::int64_t frames_;
};

} // namespace

// Opens the file once to read its header, keeps the descriptor for later reads, and closes it on
// every failure. O_CLOEXEC keeps the descriptor out of child processes. A negative frame count
// from libsndfile is clamped to 0, and a missing or non-positive rate makes the file unusable.
std::shared_ptr<const TRecordingSource> OpenRecordingFile(const std::string& path) {
    if (!SndfileLibrary()) return nullptr;
    int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    std::optional<TIdentity> identity = IdentityOf(descriptor);
    std::int64_t rate = 0, frames = 0;
    if (identity) {
        TOpenStream stream(descriptor, static_cast<sf_count_t>(identity->size));
        if (stream.Sound()) {
            rate = stream.Info().samplerate;
            frames = std::max<sf_count_t>(0, stream.Info().frames);
        }
    }
    if (!identity || rate <= 0) {
        close(descriptor);
        return nullptr;
    }
    return std::make_shared<TRecordingFile>(path, descriptor, *identity, rate, frames);
}
