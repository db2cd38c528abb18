// Asset and scene files that would cost the game gigabytes, seconds or a hang are refused at once:
// the program stops with exit 2 and a message naming the file and the place that asked for it,
// having used little time and memory. Each case runs the real program on its own copy of the
// assets with one file replaced.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ProgramProcess.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Each entry of one table pairs a function that spoils a private copy of the assets with the place
// and the phrase the program must print. The parameterised test copies the assets, applies the
// change, starts the program on the copy and reaps it itself to learn its processor time and peak
// memory. Only then does it work out the expected place from the changed copy and search the log
// for it. The helpers build oversized pictures and sounds that stay small on disk.
void Put32(std::string& out, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) out += static_cast<char>(v >> (8 * i));
}

// A PNG chunk's length counts the data alone, while its CRC covers the four type letters and the
// data, so the two are taken from different strings.
void Chunk(std::string& out, const char* type, const std::string& data) {
    Put32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    Put32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// A valid side x side RGBA PNG of transparent pixels, a few MB at most: rows of zeros compressed
// once and repeated (each piece ends in a full flush, so the pieces join into one valid stream).
void WritePngBomb(const fs::path& file, std::uint32_t side) {
    // One filter byte, then four bytes a pixel: a side of 24000 gives rows of 96001 bytes.
    const std::size_t row = 1 + 4 * static_cast<std::size_t>(side);
    // Whole rows that fit in 4 MiB, at least one however long a row is. With rows of 96001 bytes
    // that is 43, so 558 pieces cover 23994 rows and 6 are left over.
    const std::size_t rowsPerPiece = std::max<std::size_t>(1, (std::size_t{1} << 22) / row);
    std::string piece;
    {
        z_stream z{};
        // Negative window bits give raw deflate without header or checksum. Each piece would
        // otherwise carry its own and could not be repeated inside one stream; both are added by
        // hand below.
        deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        // The output has room for the worst case plus the flush marker, so a single deflate call
        // takes all the input.
        std::vector<unsigned char> in(row * rowsPerPiece, 0), out(deflateBound(&z, in.size()) + 64);
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(in.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        // A full flush ends on a byte boundary and forgets earlier data, so a copy of the piece
        // decodes the same wherever it stands. It does not mark the last block, so the decoder
        // reads on.
        deflate(&z, Z_FULL_FLUSH);
        piece.assign(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        deflateEnd(&z);
    }
    // The two-byte zlib header, written once before all pieces.
    std::string idat = "\x78\xda";
    std::size_t rows = 0;
    for (; rows + rowsPerPiece <= side; rows += rowsPerPiece) idat += piece;
    {
        // The rows left over, and the stream's end.
        z_stream z{};
        deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        // If the pieces cover the side exactly, this input is empty, and Z_FINISH still writes the
        // final block the stream needs.
        std::vector<unsigned char> in(row * (side - rows), 0), out(deflateBound(&z, in.size()) + 64);
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(in.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, Z_FINISH);
        idat.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        deflateEnd(&z);
    }
    // Adler-32 of n zero bytes: a stays 1, b counts them.
    const std::uint64_t total = static_cast<std::uint64_t>(row) * side;
    // For side 24000 the total is 2304024000 bytes, which leaves 43556 modulo 65521, so the
    // checksum ends the stream as AA 24 00 01.
    Put32(idat, static_cast<std::uint32_t>((total % 65521) << 16 | 1));

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    Put32(ihdr, side);
    Put32(ihdr, side);
    // Eight bits a channel, RGBA, no interlacing. The length is given because the bytes include
    // zeros, at which a plain literal would be cut off.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", idat);
    Chunk(png, "IEND", "");
    std::ofstream(file, std::ios::binary) << png;
}

// A small compressed sound file of `frames` frames of silence at 8 kHz.
void WriteSoundBomb(const fs::path& file, int format, sf_count_t frames) {
    SF_INFO info{};
    info.channels = 1;
    info.samplerate = 8000;
    info.format = format;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    // Static, so the 128 KiB stay off the stack and start as zeros. With one channel, a frame is
    // one sample.
    static short zeros[1 << 16];
    for (sf_count_t left = frames; left > 0;) {
        const sf_count_t n = std::min<sf_count_t>(left, 1 << 16);
        sf_writef_short(f, zeros, n);
        left -= n;
    }
    // Closing writes out what the encoder still holds and completes the file, so the program must
    // not start before this.
    sf_close(f);
}

// Changes the first match only. A missing text is a fatal failure, so a case cannot run on
// unchanged assets after the template has been reworded.
void Replace(const fs::path& file, const std::string& from, const std::string& to) {
    std::ifstream in(file, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << file;
    text.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// "file:line:column" of the first `needle` in an assets file, at `offset` characters into it.
std::string PlaceOf(const fs::path& assets, const std::string& file, const std::string& needle, std::size_t offset) {
    // Columns count bytes from 1, hence the added 1. If the needle is missing, the returned
    // sentence is not a place the log would hold, so the test's search fails.
    std::ifstream in(assets / file, std::ios::binary);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
        if (const auto at = line.find(needle); at != std::string::npos)
            return (assets / file).string() + ":" + std::to_string(n) + ":" + std::to_string(at + offset + 1);
    return "(" + needle + " is not in " + file + ")";
}

struct Place {
    std::string file, needle;
    std::size_t offset = 0;
};

// The change is a function returning nothing, so ASSERT macros work inside it. They leave only
// that function, and the test has to check for the failure afterwards.
struct Hostile {
    const char* label;
    // Changes the copy of the assets (and may name a scene file to start with instead).
    std::function<void(const fs::path& assets, const fs::path& work, std::string& scene)> make;
    Place place; // where the message says the file was asked for (none: the scene file itself)
    std::string phrase; // what it says
};

// The offset skips to the value itself: "{sprite: " has 9 characters, so the expected column is
// that of the "s" in "sky".
const Place kSky{"scenes/main.yaml", "{sprite: sky}", 9};
const Place kCut{"scenes/main.yaml", "{clip: cut_1}", 7};
const Place kFont{"scenes/main.yaml", "{font: Mplus1-Black.otf}", 7};
// The needle stops before the template's name, so it is still found after a case has put another
// name there.
const Place kHitEffect{"templates/StickBlock.yaml", "deathParticles: {template: ", 27};

const Hostile kHostile[] = {
    {"a 24000x24000 PNG as a sprite",
     [](const fs::path& a, const fs::path&, std::string&) { WritePngBomb(a / "sprites/sky.png", 24000); }, kSky,
     "is 24000x24000 pixels; a picture is at most 4096 pixels a side"},
    {"an 8192x8192 PNG as a sprite",
     [](const fs::path& a, const fs::path&, std::string&) { WritePngBomb(a / "sprites/sky.png", 8192); }, kSky,
     "is 8192x8192 pixels; a picture is at most 4096 pixels a side"},
    {"a FLAC clip of 2^27 samples",
     [](const fs::path& a, const fs::path&, std::string&) {
         // The scene names the clip without an extension, so the WAV is removed to leave the new
         // file as the one called cut_1.
         fs::remove(a / "audio/cut_1.wav");
         // At 8000 samples a second, 134217712 samples last 16777.2 s, the figure expected in the
         // message.
         WriteSoundBomb(a / "audio/cut_1.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, (sf_count_t{1} << 27) - 16);
     },
     kCut, "lasts 16777.2 s; a clip lasts at most 60 s"},
    {"an Ogg clip of 2^25 samples",
     [](const fs::path& a, const fs::path&, std::string&) {
         fs::remove(a / "audio/cut_1.wav");
         WriteSoundBomb(a / "audio/cut_1.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, sf_count_t{1} << 25);
     },
     kCut, "a clip lasts at most 60 s"},
    {"4 MiB of nested lists",
     [](const fs::path&, const fs::path& w, std::string& scene) {
         scene = (w / "nest.yaml").string();
         // The brackets balance, so depth is what is wrong, not syntax. With the key and the
         // newline the file has 4194290 bytes, just under 4 MiB.
         const std::size_t n = 2097140;
         std::ofstream(scene, std::ios::binary) << "objects: " << std::string(n, '[') << std::string(n, ']') << "\n";
     },
     {},
     "bad YAML: nested too deeply (more than 256 levels)"},
    {"a hit effect that is a block",
     [](const fs::path& a, const fs::path&, std::string&) {
         Replace(a / "templates/StickBlock.yaml", "deathParticles: {template: StickHit}", "deathParticles: {template: StickBlock}");
     },
     kHitEffect,
     "the field 'deathParticles' of StickBlock takes a template whose object has a ParticleBurst; the template "
     "'StickBlock' has SpriteRenderer"},
    {"a FIFO as the font",
     [](const fs::path& a, const fs::path&, std::string&) {
         fs::remove(a / "fonts/Mplus1-Black.otf");
         // Opening a FIFO to read normally waits for a writer, and none ever comes here. The old
         // file is removed first because mkfifo fails on an existing path.
         ASSERT_EQ(mkfifo((a / "fonts/Mplus1-Black.otf").c_str(), 0600), 0);
     },
     kFont, "Mplus1-Black.otf' cannot be read: it is a FIFO (a named pipe), not a plain file"},
    {"a FIFO as a picture",
     [](const fs::path& a, const fs::path&, std::string&) {
         fs::remove(a / "sprites/sky.png");
         ASSERT_EQ(mkfifo((a / "sprites/sky.png").c_str(), 0600), 0);
     },
     kSky, "sky.png' cannot be read: it is a FIFO (a named pipe), not a plain file"},
    {"a FIFO as a sound",
     [](const fs::path& a, const fs::path&, std::string&) {
         fs::remove(a / "audio/cut_1.wav");
         ASSERT_EQ(mkfifo((a / "audio/cut_1.wav").c_str(), 0600), 0);
     },
     kCut, "cut_1.wav': it is a FIFO (a named pipe), not a plain file"},
    {"a FIFO as a template",
     [](const fs::path& a, const fs::path&, std::string&) {
         fs::remove(a / "templates/StickHit.yaml");
         ASSERT_EQ(mkfifo((a / "templates/StickHit.yaml").c_str(), 0600), 0);
     },
     kHitEffect, "it is a FIFO (a named pipe), not a plain file"},
    {"a folder as the scene",
     [](const fs::path&, const fs::path& w, std::string& scene) {
         scene = (w / "folder.yaml").string();
         fs::create_directory(scene);
     },
     {},
     "it is a directory, not a file"},
};
// Lets the test framework print a case by its label instead of its raw bytes.
std::ostream& operator<<(std::ostream& os, const Hostile& c) { return os << c.label; }

class HostileAssets : public testing::TestWithParam<Hostile> {};

TEST_P(HostileAssets, AreRefusedAtOnceWithTheirPlace) {
    const Hostile& c = GetParam();
    TempDir work;
    const fs::path assets = work / "assets";
    fs::copy(fs::path(ZINTOR_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
    std::string scene;
    c.make(assets, work.path(), scene);
    // A failed ASSERT inside the change only returned from there; without this check the program
    // would run on half-prepared assets.
    if (testing::Test::HasFatalFailure()) return;

    std::vector<std::string> args{"--headless", "--autoplay", "--frames", "600",        "--seed",
                                  "1",          "--audio",    "none",     "--data-dir", (work / "data").string()};
    if (!scene.empty()) args.insert(args.end(), {"--scene", scene});
    const fs::path log = work / "log.txt";
    // Set in the child only, after the fork, so this process's own environment stays as it was.
    const std::string env = "ZINTOR_ASSETS=" + assets.string();
    const auto start = std::chrono::steady_clock::now();
    e2e::ProgramProcess program(args, log, {env});
    // Reaped here rather than by the process object, for what the program used.
    int status = 0;
    rusage used{};
    // wait4 reports this one child's usage, whereas the totals for all children would mix in
    // earlier cases.
    ASSERT_EQ(wait4(program.pid(), &status, 0, &used), program.pid());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Needed once the child is reaped: the destructor would otherwise signal a process number that
    // may belong to another program by then.
    program.Forget();
    const double cpu = static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
        static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
    // Linux gives the peak in KiB.
    const double peakMb = static_cast<double>(used.ru_maxrss) / 1024.0;
    const std::string said = e2e::ReadLog(log);
    std::printf("%s: exit %d, %.2f s (%.2f s of processor time), %.0f MB at most\n", c.label,
                WIFEXITED(status) ? WEXITSTATUS(status) : -1, wall, cpu, peakMb);

    // The exit code means something only after a normal exit. A program that could not be started
    // gives 127, so it does not pass for the expected 2.
    ASSERT_TRUE(WIFEXITED(status)) << said;
    EXPECT_EQ(WEXITSTATUS(status), 2) << said;
    const std::string where = c.place.file.empty() ? scene : PlaceOf(assets, c.place.file, c.place.needle, c.place.offset);
    EXPECT_NE(said.find(where), std::string::npos) << said;
    EXPECT_NE(said.find(c.phrase), std::string::npos) << said;
    EXPECT_LT(cpu, 0.5) << "processor time";
    // Unpacked, even the 8192 picture takes 8192 x 8192 x 4 bytes, or 256 MiB, so holding its
    // pixels would break this limit.
    EXPECT_LT(peakMb, 100.0);
}
INSTANTIATE_TEST_SUITE_P(Files, HostileAssets, testing::ValuesIn(kHostile));

} // namespace
