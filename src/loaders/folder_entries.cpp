/*
 * Small wrappers over POSIX folder look-ups.
 */
#include "loaders/folder_entries.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>

namespace qm::fs {

DirHandle workingFolder() { return DirHandle{AT_FDCWD}; }

bool isSymbolicLink(DirHandle folder, std::string_view name)
{
    const std::string path(name);
    // An embedded NUL would end the C string early and test another name.
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    struct stat st {};
    // Without this flag the link's target would be examined instead.
    if (::fstatat(folder.value, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return S_ISLNK(st.st_mode);
}

} // namespace qm::fs
