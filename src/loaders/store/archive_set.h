// The cache of one archive mount: each archive path opened the first time it is
// asked for and kept open (or remembered as missing) until the store goes.
#pragma once

#include "loaders/store/archive.h"
#include "loaders/store/io.h"
#include "platform/result.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class ArchiveSet {
public:
    explicit ArchiveSet(DirHandle dir) : dir_(dir) {}

    // The archive at `archivePath` under the set's folder (names compared
    // ignoring ASCII case). The first ask opens it and gives the open's error on
    // failure; later asks for a failed archive give nullptr without an error
    // and without touching the disk. Pointers stay valid for the set's life.
    Result<const Archive*> get(Io& io, std::string_view archivePath);

    DirHandle dir() const { return dir_; }

private:
    struct Record {
        std::string name;
        std::optional<Archive> archive;  // empty when the open failed
    };

    std::vector<std::unique_ptr<Record>> records_;
    DirHandle dir_;
};

} // namespace qm
