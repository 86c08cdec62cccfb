/*
 * Checks how a folder dialog picks an external program, runs it and turns its result into a
 * choice, a cancel or a failure. The dialog reports through a callback, which fills an Answer that
 * the test then waits on, because the answer normally comes from another thread. Most tests put a
 * scripted runner in place of the real one, and the last runs a real shell script. PATH is
 * narrowed to a temporary directory, so programs installed on the machine play no part.
 */
#include "platform/sdl/folder_dialog.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qm::platform {
namespace {

// What one dialog answered, filled by the callback on whatever thread.
struct Answer {
    std::mutex mutex;
    std::condition_variable arrived;
    bool done = false;
    bool failed = false;
    std::optional<std::string> folder; // none: cancelled
    std::thread::id thread;

    // A null list means failure, a list with no first entry means cancelled, and otherwise the
    // first entry is the folder, copied into the Answer. Notifying with the mutex still held keeps
    // the waiter from returning, and its Answer on the stack from being destroyed, before
    // notify_all is through.
    static void receive(void* self, const char* const* list, int)
    {
        auto* answer = static_cast<Answer*>(self);
        std::lock_guard lock(answer->mutex);
        answer->failed = list == nullptr;
        if (list && list[0]) answer->folder = list[0];
        answer->thread = std::this_thread::get_id();
        answer->done = true;
        answer->arrived.notify_all();
    }

    // Returns false if no answer came within 20 seconds. The predicate also covers an answer that
    // arrived before the wait began.
    bool wait()
    {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(20), [this] { return done; });
    }
};

// Linux lists each thread of a process as one entry in this directory. If it can't be opened, the
// count is 0.
std::size_t liveThreads()
{
    std::error_code error;
    std::size_t count = 0;
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end; it.increment(error))
        ++count;
    return count;
}

// The picker's thread is detached and still unwinding after it answers. The
// leak checker stops every thread at exit and can fall over one that is half
// gone, so a test lets the threads it started end before it returns.
void letPickerThreadsEnd(std::size_t before)
{
    // Gives up after 2000 naps of a millisecond, so a thread that hangs slows a test down but does
    // not block it.
    for (int i = 0; i < 2000 && liveThreads() > before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void writeProgram(const std::string& path, const std::string& script)
{
    testing::writeFileText(path, script);
    // Without the execute bit the script could not be started as a program.
    chmod(path.c_str(), 0755);
}

// Neither global has a lock. A test sets scriptedOutcome before it shows the dialog and reads
// lastCommand after wait() returns, so the mutex in Answer orders the accesses between the
// threads.
std::vector<std::string> lastCommand;
PickerOutcome scriptedOutcome;

PickerOutcome scriptedRunner(const std::vector<std::string>& command)
{
    lastCommand = command;
    return scriptedOutcome;
}

class FolderDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        threadsBefore_ = liveThreads();
        previous_ = setFolderPickerRunner(&scriptedRunner);
    }
    void TearDown() override
    {
        letPickerThreadsEnd(threadsBefore_);
        setFolderPickerRunner(previous_);
    }

    testing::TempDir bin_;
    PickerRunner previous_ = nullptr;
    std::size_t threadsBefore_ = 0;
};

TEST_F(FolderDialog, WithoutAPickerProgramItCancelsAtOnce)
{
    testing::ScopedEnv path("PATH", bin_.path().c_str());
    EXPECT_TRUE(folderPickerCommand(nullptr).empty());
    Answer answer;
    showOpenFolderDialog(&Answer::receive, &answer, nullptr, "/games");
    // Read without wait(): with no program to run, the callback has already been called on this
    // thread before the dialog function returned.
    ASSERT_TRUE(answer.done);
    EXPECT_FALSE(answer.failed);
    EXPECT_FALSE(answer.folder);
    EXPECT_EQ(answer.thread, std::this_thread::get_id());
}

TEST_F(FolderDialog, PickerCommandsPerProgram)
{
    // The search has to get past a missing directory and an empty entry to reach the temporary
    // one.
    testing::ScopedEnv path("PATH", ("/nonexistent::" + bin_.path()).c_str());
    writeProgram(bin_.file("kdialog"), "#!/bin/sh\n");
    EXPECT_EQ(folderPickerCommand("/games/harrowdeep"),
              (std::vector<std::string>{"kdialog", "--getexistingdirectory", "/games/harrowdeep"}));
    // kdialog takes the folder as a bare argument, so a missing one becomes "." and a leading dash
    // is hidden behind "./", or it would read as an option.
    EXPECT_EQ(folderPickerCommand(nullptr), (std::vector<std::string>{"kdialog", "--getexistingdirectory", "."}));
    EXPECT_EQ(folderPickerCommand("-games"),
              (std::vector<std::string>{"kdialog", "--getexistingdirectory", "./-games"}));
    // With both programs present, zenity is preferred from here on. Its folder is joined to
    // --filename=, so a leading dash needs no prefix, and a closing slash is added unless there is
    // one already.
    writeProgram(bin_.file("zenity"), "#!/bin/sh\n");
    EXPECT_EQ(folderPickerCommand("/games/harrowdeep"),
              (std::vector<std::string>{"zenity", "--file-selection", "--directory", "--filename=/games/harrowdeep/"}));
    EXPECT_EQ(folderPickerCommand("/games/"),
              (std::vector<std::string>{"zenity", "--file-selection", "--directory", "--filename=/games/"}));
    EXPECT_EQ(folderPickerCommand(nullptr), (std::vector<std::string>{"zenity", "--file-selection", "--directory"}));
    EXPECT_EQ(folderPickerCommand("-games"),
              (std::vector<std::string>{"zenity", "--file-selection", "--directory", "--filename=-games/"}));
}

TEST_F(FolderDialog, ProgramOutcomesBecomeChoiceCancelOrFailure)
{
    testing::ScopedEnv path("PATH", bin_.path().c_str());
    writeProgram(bin_.file("zenity"), "#!/bin/sh\n");
    struct Case {
        const char* name;
        PickerOutcome outcome;
        bool failed;
        std::optional<std::string> folder;
    };
    // Status 1 is a cancel and status 5 a failure even though it printed a path. The line end is
    // cut from the output, "\r\n" included, while inner spaces stay; if nothing is left, that is a
    // cancel too.
    const Case cases[] = {
        {"chosen", {true, 0, "/games/harrowdeep\n"}, false, "/games/harrowdeep"},
        {"chosen with spaces", {true, 0, "/my games/hd\r\n"}, false, "/my games/hd"},
        {"cancelled", {true, 1, ""}, false, std::nullopt},
        {"empty answer", {true, 0, "\n"}, false, std::nullopt},
        {"picker error", {true, 5, "/x\n"}, true, std::nullopt},
        {"not started", {false, -1, ""}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scriptedOutcome = c.outcome;
        Answer answer;
        showOpenFolderDialog(&Answer::receive, &answer, nullptr, "/games");
        ASSERT_TRUE(answer.wait());
        EXPECT_EQ(answer.failed, c.failed);
        EXPECT_EQ(answer.folder, c.folder);
        EXPECT_NE(answer.thread, std::this_thread::get_id());
        EXPECT_EQ(lastCommand.front(), "zenity");
    }
}

TEST(FolderDialogProgram, RunsThePickerAndReadsItsAnswer)
{
    testing::TempDir bin;
    testing::ScopedEnv path("PATH", bin.path().c_str());
    // The script prints its third argument, here --filename=/start/, which gives
    // /picked--filename=/start/. That proves both the argument order and the reading of the
    // output. It needs nothing from PATH, since echo is built into the shell.
    writeProgram(bin.file("zenity"), "#!/bin/sh\necho \"/picked$3\"\n");
    const std::size_t threadsBefore = liveThreads();
    Answer answer;
    showOpenFolderDialog(&Answer::receive, &answer, nullptr, "/start");
    ASSERT_TRUE(answer.wait());
    letPickerThreadsEnd(threadsBefore);
    EXPECT_FALSE(answer.failed);
    EXPECT_EQ(answer.folder, "/picked--filename=/start/");
}

} // namespace
} // namespace qm::platform
