// The one gate between names that come from data (archive and package entries,
// level names, names from scripts, saves and rules) and the file system: a
// relative path that is checked never to leave the folder it is opened from.
#pragma once

#include "platform/result.h"

#include <cstddef>
#include <string_view>

namespace qm {

inline constexpr size_t kSafePathMaxLength = 1024;
inline constexpr size_t kSafeSegmentMaxLength = 255;

// A checked relative path. It borrows its text, which it keeps exactly as given
// (case and separators untouched); segments are split at both '/' and '\'.
class SafePath {
public:
    // Refuses, with NotFound: an empty path; a leading separator; an empty,
    // "." or ".." segment (so no trailing separator either); a drive prefix
    // ("C:"); a NUL byte; a segment over 255 bytes or a path over 1,024 bytes.
    static Result<SafePath> check(std::string_view path);

    // One segment only: everything `check` refuses and any separator. This is
    // how level names (from saves, packages, the command line) are validated,
    // so that "<level>/other.dat" cannot climb out of the data folder.
    static Result<SafePath> checkName(std::string_view name);

    std::string_view view() const { return text_; }
    size_t size() const { return text_.size(); }

private:
    explicit SafePath(std::string_view text) : text_(text) {}
    std::string_view text_;
};

inline bool isSafePath(std::string_view path) { return SafePath::check(path).ok(); }
inline bool isSafeName(std::string_view name) { return SafePath::checkName(name).ok(); }

} // namespace qm
