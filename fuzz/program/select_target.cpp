// The fuzz targets are one program. Each target's file has its libFuzzer
// entry points renamed after the file (fuzz/loaders_kv.cpp defines
// qm_fuzz_one_loaders_kv and, when it has one, qm_fuzz_init_loaders_kv), and
// the program runs the target it is started as: fuzzers/fuzz_loaders_kv is a
// link to it. Started under any other name it lists the targets.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#define QM_FUZZ_TARGET(name)                                                                                          \
    extern "C" int qm_fuzz_one_##name(const uint8_t* data, size_t size);                                           \
    extern "C" __attribute__((weak)) int qm_fuzz_init_##name(int* argc, char*** argv);
#include "fuzz_targets.inc"
#undef QM_FUZZ_TARGET

namespace {

struct FuzzTarget {
    std::string_view name;
    int (*one)(const uint8_t*, size_t);
    int (*init)(int*, char***); // null for a target without one
};

const FuzzTarget kTargets[] = {
#define QM_FUZZ_TARGET(name) {#name, qm_fuzz_one_##name, qm_fuzz_init_##name},
#include "fuzz_targets.inc"
#undef QM_FUZZ_TARGET
};

constexpr std::string_view kLinkPrefix = "fuzz_";

const FuzzTarget* gTarget = nullptr;

const FuzzTarget* targetOfProgram(std::string_view program)
{
    const size_t slash = program.rfind('/');
    if (slash != std::string_view::npos) program.remove_prefix(slash + 1);
    if (!program.starts_with(kLinkPrefix)) return nullptr;
    program.remove_prefix(kLinkPrefix.size());
    for (const FuzzTarget& target : kTargets)
        if (target.name == program) return &target;
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    gTarget = *argc > 0 ? targetOfProgram((*argv)[0]) : nullptr;
    if (gTarget == nullptr) {
        std::fputs("Run a fuzz target through its link, fuzz_<target>, beside this program. The targets:\n", stderr);
        for (const FuzzTarget& target : kTargets)
            std::fprintf(stderr, "  %.*s\n", static_cast<int>(target.name.size()), target.name.data());
        std::exit(2);
    }
    return gTarget->init != nullptr ? gTarget->init(argc, argv) : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return gTarget->one(data, size); }
