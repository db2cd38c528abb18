// libFuzzer entry: the preference extensions' typed-array decoders (see targets/FuzzTargets.h).
#include "targets/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_targets::PreferenceDecoderInput(data, size);
    return 0;
}
