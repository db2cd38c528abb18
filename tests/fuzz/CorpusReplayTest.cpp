// Every input the fuzzers keep (fuzz/corpus: the seeds, and each input that ever broke a decoder or
// the loader) and every scene and template the game ships goes through the fuzzers' own code here,
// so they stay covered in the ordinary build, without clang.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "targets/FuzzTargets.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FilesUnder(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec))
        if (e.is_regular_file()) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

template <class Fn> void Replay(const std::vector<fs::path>& files, Fn&& target) {
    ASSERT_FALSE(files.empty());
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.string());
        const std::string bytes = ReadAll(f);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_NO_THROW(target(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
    }
}

const fs::path kSource(ZINTOR_SOURCE_DIR);

TEST(FuzzCorpus, SceneInputsLoadOrStopWithALocatedError) {
    std::vector<fs::path> files = FilesUnder(kSource / "fuzz/corpus/scene_loader");
    for (const char* folder : {"assets/scenes", "assets/templates"})
        for (const fs::path& f : FilesUnder(kSource / folder)) files.push_back(f);
    Replay(files, fuzz_targets::SceneLoaderInput);
}

TEST(FuzzCorpus, PreferenceInputsDecodeOrAreRefused) {
    Replay(FilesUnder(kSource / "fuzz/corpus/preference_decoder"), fuzz_targets::PreferenceDecoderInput);
}

} // namespace
