// Packages from arbitrary bytes: opening, looking entries up and reading them
// never crash and never allocate more than the file could hold.
#include "memory_io.h"

#include "loaders/store/package.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace qm;
    fuzzing::MemoryIo io("mods/game.qmp", data, size);
    Result<Package> package = Package::open(io, DirHandle{}, "mods/game.qmp");
    if (!package) return 0;
    for (const PackageIndexEntry& entry : package->entries()) {
        const PackageIndexEntry* found = package->find(entry.name);
        if (found == nullptr || found > &entry) std::abort();
        const Result<std::vector<uint8_t>> bytes = package->readEntry(entry);
        if (bytes && bytes->size() != entry.size) std::abort();
    }
    return 0;
}
