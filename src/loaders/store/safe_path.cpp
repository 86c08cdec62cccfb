/*
 * Accepts a relative path only when every segment between separators passes the same test, and
 * hands back the caller's text unchanged. The single-name check refuses separators first and then
 * runs the full check.
 */
#include "loaders/store/safe_path.h"

namespace qm {
namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool safeSegment(std::string_view segment)
{
    if (segment.empty() || segment.size() > kSafeSegmentMaxLength) return false;
    return segment != "." && segment != "..";
}

} // namespace

Result<SafePath> SafePath::check(std::string_view path)
{
    if (path.empty() || path.size() > kSafePathMaxLength) return Error::NotFound;
    if (path.find('\0') != std::string_view::npos) return Error::NotFound;
    // "C:" names a drive root (or a drive's current folder) wherever the path
    // is opened on Windows.
    if (path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == ':') return Error::NotFound;
    size_t start = 0;
    // The loop goes one step past the last character so that the end closes the final segment.
    // "a//b", "/a" and "a/" each produce an empty segment and are refused.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !isSeparator(path[i])) continue;
        if (!safeSegment(path.substr(start, i - start))) return Error::NotFound;
        start = i + 1;
    }
    return SafePath(path);
}

Result<SafePath> SafePath::checkName(std::string_view name)
{
    for (const char c : name)
        if (isSeparator(c)) return Error::NotFound;
    return check(name);
}

} // namespace qm
