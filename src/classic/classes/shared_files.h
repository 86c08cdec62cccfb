// Parsed class script files kept for every World of a game: a World whose
// source gives a file the very text it was parsed from takes the kept parse
// tree instead of parsing it again. Its classes and everything built from
// them stay the World's own.
#pragma once

#include "classic/classes/tree.h"
#include "platform/result.h"
#include "script/values/script_error.h"

#include <memory_resource>
#include <string_view>
#include <unordered_map>

namespace qm::classic {

class SharedFiles {
public:
    SharedFiles() = default;
    SharedFiles(const SharedFiles&) = delete;
    SharedFiles& operator=(const SharedFiles&) = delete;

    // The parse kept for the lower-cased name, when it was parsed from this
    // very text; none otherwise.
    const File* find(std::string_view loweredName, std::string_view text) const;

    // The text parsed into the kept memory and kept for the name, replacing
    // an earlier parse of another text (whose tree stays until `clear`, for
    // the Worlds that still use it). Errors: those of parseText, with the
    // diagnostic filled; OutOfMemory.
    Result<const File*> parse(std::string_view loweredName, std::string_view text, ScriptError& diagnostic);

    // Forgets every parse. No World made with this store may still exist.
    void clear();

    size_t size() const { return files_.size(); }

private:
    std::pmr::monotonic_buffer_resource arena_;
    // By lower-cased name (in the arena); a file's source is the text it was parsed from.
    std::unordered_map<std::string_view, const File*> files_;
};

} // namespace qm::classic
