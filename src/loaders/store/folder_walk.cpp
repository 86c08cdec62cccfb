/*
 * Resolves a path one component at a time, growing the result in the caller's buffer so that each
 * step looks inside the folder found by the step before. Listing a folder is the fallback when the
 * exact name is absent. listDirs is separate and collects names from a single listing.
 */
#include "loaders/store/folder_walk.h"

#include "platform/text.h"

#include <cstring>
#include <new>

namespace qm::fs {
namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// The walk's result so far, in the caller's 512-byte buffer.
class WalkPath {
public:
    explicit WalkPath(WalkBuffer& buffer) : buffer_(buffer) {}

    // Points into the caller's buffer, so the view stays usable after the WalkPath is gone.
    std::string_view view() const { return {buffer_.data(), length_}; }

    // Counts the '/' that append will add: after 500 bytes a name of 11 just fits in 512, one of
    // 12 does not. append itself does not check.
    bool fitsWith(size_t nameLength) const { return length_ + (length_ > 0 ? 1 : 0) + nameLength <= buffer_.size(); }

    void append(std::string_view name)
    {
        if (length_ > 0) buffer_[length_++] = '/';
        std::memcpy(buffer_.data() + length_, name.data(), name.size());
        length_ += name.size();
    }

    void truncate(size_t length) { length_ = length; }
    size_t size() const { return length_; }

private:
    WalkBuffer& buffer_;
    size_t length_ = 0;
};

} // namespace

Result<std::string_view> resolveNoCase(Io& io, DirHandle dir, const SafePath& path, WalkBuffer& out)
{
    WalkPath result(out);
    const std::string_view text = path.view();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && !isSeparator(text[end])) ++end;
        const std::string_view component = text.substr(start, end - start);
        start = end + 1;

        // The exact name first: on a file system that keeps the classic
        // game's case this costs one stat instead of a listing.
        if (result.fitsWith(component.size())) {
            const size_t before = result.size();
            result.append(component);
            if (io.existsAt(dir, result.view())) continue;
            // Drops the failed name and its '/', so the listing below reads the parent folder.
            result.truncate(before);
        }

        bool matched = false;
        bool tooLong = false;
        // Runs even when the component did not fit above, which tells a name that exists but is
        // too long from one that is missing. Returning false stops at the first match.
        const Status listed = io.listFolder(dir, result.view(), [&](std::string_view name, files::EntryKind) {
            if (!text::equalsIgnoreCase(name, component)) return true;
            if (result.fitsWith(name.size())) {
                result.append(name);
            } else {
                tooLong = true;
            }
            matched = true;
            return false;
        });
        if (!listed) return Error::FileNotFound;
        // Tested before `matched`, which is set in this case too.
        if (tooLong) return Error::NameTooLong;
        if (!matched) return Error::FileNotFound;
    }
    return result.view();
}

Result<std::vector<std::string>> listDirs(Io& io, DirHandle dir)
{
    std::vector<std::string> names;
    const Result<OwnedDir> opened = openOwnedDir(io, dir, "");
    if (!opened) return names;
    Status stored;
    const Status listed = io.listFolder(opened->handle(), "", [&](std::string_view name, files::EntryKind kind) {
        if (kind != files::EntryKind::Folder) return true;
        // Running out of memory becomes a status here instead of an exception passing through
        // listFolder, and a failed status stops the listing.
        stored = catchOutOfMemory([&] {
            names.emplace_back(name);
            return success();
        });
        return stored.ok();
    });
    // Checked first, so a listing stopped by lack of memory reports that and not a partial list.
    QM_TRY(stored);
    if (!listed) return listed.error();
    return names;
}

} // namespace qm::fs
