// Classic archives from arbitrary bytes: opening, looking every entry up by
// name, reading entries and mapping their names to engine paths never crash.
#include "memory_io.h"

#include "loaders/store/archive.h"
#include "loaders/store/classic_paths.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace qm;
    fuzzing::MemoryIo io("common/other.dat", data, size);
    Result<Archive> archive = Archive::open(io, DirHandle{}, "common/other.dat");
    if (!archive) return 0;
    for (const ArchiveEntry& entry : archive->entries()) {
        const ArchiveEntry* found = archive->find(entry.name);
        // The index answers the first entry of that name, never a later one.
        if (found == nullptr || found > &entry) std::abort();
        const Result<std::vector<uint8_t>> bytes = archive->readEntry(entry);
        if (bytes && bytes->size() != entry.size) std::abort();
        uint8_t head[16];
        (void)archive->readEntryPrefix(entry, head);

        PathBuffer enginePath;
        ClassicScratch scratch;
        for (const std::string_view archivePath : {"common/other.dat", "common/voice.dat", "L01/other.dat"}) {
            const auto path = classicPaths::toEngine(enginePath, archivePath, entry.name);
            if (path) (void)classicPaths::toClassic(*path, scratch);
        }
    }
    return 0;
}
