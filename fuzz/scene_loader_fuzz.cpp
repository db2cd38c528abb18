// libFuzzer entry: scene and template files (see targets/FuzzTargets.h).
#include "targets/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_targets::SceneLoaderInput(data, size);
    return 0;
}
