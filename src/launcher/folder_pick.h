// The launcher's folder dialog: started from the launcher's loop, answered by
// the desktop's picker on another thread, picked up by the loop. The one
// answer record is process-wide; an answer to a dialog that is no longer
// waited for (the launcher ended meanwhile) is dropped.
#pragma once

#include <optional>
#include <string_view>

namespace qm::platform {
class Window;
}

namespace qm::launcher {

enum class DialogStart : uint8_t {
    Started,
    AlreadyOpen, // a dialog is showing; no second one starts
    NoPicker,    // neither zenity nor kdialog is installed
};

// Opens the dialog at the game folder (none when the path is empty).
DialogStart startFolderDialog(platform::Window* window, std::string_view gamePath);

// Whether a dialog is showing and not yet answered or picked up.
bool folderDialogOpen();

// The answer once it has come: the folder, or an empty text for a cancel, a
// failure or a path longer than 1,024 bytes (which is warned about as
// Settings::setPath does). None while the dialog is showing or none is. The
// text stays valid until the next dialog starts.
std::optional<std::string_view> takeFolderAnswer();

// The launcher ends: a dialog still showing is no longer waited for.
void forgetFolderDialog();

} // namespace qm::launcher
