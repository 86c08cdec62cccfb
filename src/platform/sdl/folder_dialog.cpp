/*
 * Asks for a folder by running zenity or kdialog and handing the path it prints to a callback.
 * showOpenFolderDialog chooses the command, then a detached thread runs it and answer() reports
 * the outcome. The callback therefore runs on that thread, except when no picker is found: then it
 * runs on the caller's thread, before the function returns. userData must stay valid until the
 * callback has run.
 */
#include "platform/sdl/folder_dialog.h"

#include "platform/env.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string_view>
#include <thread>

extern char** environ;

namespace qm::platform {

namespace {

// A folder path is short; a program that prints more is not answering.
constexpr size_t kOutputLimit = 64 * 1024;

// Blocks until the program ends. started stays false when there is no command, no pipe or no
// child.
PickerOutcome runProgram(const std::vector<std::string>& command)
{
    PickerOutcome outcome;
    if (command.empty()) return outcome;
    int pipeEnds[2];
    // Close-on-exec keeps both ends out of the child; the copy that dup2 makes on its standard
    // output stays open.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return outcome;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or the read loop would never see the end of the output.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return outcome;
    }
    outcome.started = true;

    char buffer[4096];
    for (;;) {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got > 0) {
            // Past the limit the output is still read but dropped, so the child cannot block on a
            // full pipe.
            if (outcome.output.size() < kOutputLimit) outcome.output.append(buffer, static_cast<size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        break;
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal gives -1, which answer() reports as a failure.
    outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

std::atomic<PickerRunner> currentRunner{&runProgram};

bool onPath(std::string_view program)
{
    const auto path = env::get("PATH");
    if (!path) return false;
    std::string_view rest = *path;
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        // An empty entry is skipped: ":/usr/bin" searches /usr/bin alone.
        if (folder.empty()) continue;
        const std::string candidate = std::string(folder) + "/" + std::string(program);
        if (access(candidate.c_str(), X_OK) == 0) return true;
    }
    return false;
}

// The callback gets a null list on failure, a list with just the null terminator on cancel, and
// the path before the terminator on a choice. The strings live only as long as the call.
void answer(DialogFileCallback callback, void* userData, const PickerOutcome& outcome)
{
    // zenity and kdialog both exit with 0 on a choice and 1 on cancel.
    if (!outcome.started || (outcome.exitStatus != 0 && outcome.exitStatus != 1)) {
        callback(userData, nullptr, -1);
        return;
    }
    std::string chosen = outcome.output;
    while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r')) chosen.pop_back();
    // Output that reached the limit may have been cut, so it counts as no choice.
    if (outcome.exitStatus == 1 || chosen.empty() || chosen.size() >= kOutputLimit) {
        const char* const empty[] = {nullptr};
        callback(userData, empty, -1);
        return;
    }
    const char* const list[] = {chosen.c_str(), nullptr};
    callback(userData, list, -1);
}

} // namespace

std::vector<std::string> folderPickerCommand(const char* defaultLocation)
{
    const std::string location = defaultLocation ? defaultLocation : "";
    if (onPath("zenity")) {
        std::vector<std::string> command = {"zenity", "--file-selection", "--directory"};
        // A trailing slash makes zenity open inside the folder, not beside it.
        if (!location.empty()) command.push_back("--filename=" + location + (location.back() == '/' ? "" : "/"));
        return command;
    }
    // kdialog would read a folder named "-x" as an option.
    if (onPath("kdialog"))
        return {"kdialog", "--getexistingdirectory",
                location.empty() ? "." : (location.front() == '-' ? "./" + location : location)};
    return {};
}

void showOpenFolderDialog(DialogFileCallback callback, void* userData, Window*, const char* defaultLocation)
{
    std::vector<std::string> command = folderPickerCommand(defaultLocation);
    if (command.empty()) {
        const char* const empty[] = {nullptr};
        callback(userData, empty, -1);
        return;
    }
    // The runner is read once, so a later swap does not affect a dialog already under way.
    const PickerRunner runner = currentRunner.load();
    std::thread([runner, command = std::move(command), callback, userData] {
        answer(callback, userData, runner(command));
    }).detach();
}

PickerRunner setFolderPickerRunner(PickerRunner runner)
{
    // Null restores the built-in runner. The previous one is returned so that the caller can put
    // it back.
    return currentRunner.exchange(runner ? runner : &runProgram);
}

} // namespace qm::platform
