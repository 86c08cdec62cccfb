// The folder picker: asks the user for one folder without blocking the
// caller. The answer comes to a callback, possibly on another thread. Here it
// is the desktop's own picker program (zenity or kdialog) when one is installed.
#pragma once

#include <string>
#include <vector>

namespace qm::platform {

class Window;

// fileList is null when the picker failed, empty (its first entry null) when
// the user cancelled, and otherwise holds the chosen folder first. The list
// lives only during the call. filter is always -1 (folders have no filters).
using DialogFileCallback = void (*)(void* userData, const char* const* fileList, int filter);

// defaultLocation may be null. Without a picker program the callback runs at
// once, on this thread, with a cancel.
void showOpenFolderDialog(DialogFileCallback callback, void* userData, Window* window, const char* defaultLocation);

// The picker program's command for what is on PATH now; empty when none is.
std::vector<std::string> folderPickerCommand(const char* defaultLocation);

// How a picker program is run: its exit status and what it printed.
struct PickerOutcome {
    bool started = false;
    int exitStatus = -1;
    std::string output;
};
using PickerRunner = PickerOutcome (*)(const std::vector<std::string>& command);

// Replaces the process-wide runner (for tests) and returns the previous one;
// nullptr puts the real one back.
PickerRunner setFolderPickerRunner(PickerRunner runner);

} // namespace qm::platform
