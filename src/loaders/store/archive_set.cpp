/*
 * Scans the records for the path and, on a miss, opens the archive and appends a record whatever
 * the outcome.
 */
#include "loaders/store/archive_set.h"

#include "platform/text.h"

namespace qm {

Result<const Archive*> ArchiveSet::get(Io& io, std::string_view archivePath)
{
    for (const auto& record : records_) {
        if (!text::equalsIgnoreCase(record->name, archivePath)) continue;
        return record->archive ? &*record->archive : nullptr;
    }
    Result<Archive> opened = Archive::open(io, dir_, archivePath);
    // A failed open is remembered too, so a missing archive is tried once.
    QM_TRY(catchOutOfMemory([&] {
        auto record = std::make_unique<Record>();
        record->name = std::string(archivePath);
        if (opened) record->archive.emplace(std::move(opened).value());
        // Each record has its own heap block, so pointers handed out earlier survive when the
        // vector grows.
        records_.push_back(std::move(record));
        return success();
    }));
    if (!opened) return opened.error();
    return &*records_.back()->archive;
}

} // namespace qm
