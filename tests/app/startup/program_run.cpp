/*
 * Runs the built program as a child process and returns its exit status with all it wrote to
 * standard error. The arguments and a filtered copy of the test's own environment are prepared
 * once, then handed to a single run that forks, executes, drains the pipe and reaps the child. A
 * run spoiled by the leak checker itself is repeated with the same arguments and environment.
 */
#include "program_run.h"

#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace qm::testing {
namespace {

std::vector<std::string> programEnvironment(const std::string &home,
                                            const ProgramOptions &options) {
  std::vector<std::string> environment;
  for (char **entry = environ; *entry != nullptr; ++entry) {
    const std::string_view e(*entry);
    // HOME and NO_COLOR are set anew below, and without XDG_DATA_HOME the test machine's own data
    // folder cannot take the place of the one under the given home.
    if (e.starts_with("HOME=") || e.starts_with("XDG_DATA_HOME=") ||
        e.starts_with("NO_COLOR=") || e.starts_with("CLICOLOR_FORCE="))
      continue;
    if (options.dummyAudio &&
        (e.starts_with("SDL_AUDIODRIVER=") || e.starts_with("QUILLMOOR_")))
      continue;
    // Suppressed leaks of the system's libraries are not reported on the stream
    // under test.
    if (e.starts_with("LSAN_OPTIONS=")) {
      environment.emplace_back(std::string(e) + ":print_suppressions=0");
      continue;
    }
    if (options.withoutDisplay &&
        (e.starts_with("DISPLAY=") || e.starts_with("WAYLAND_DISPLAY=") ||
         e.starts_with("SDL_VIDEODRIVER=")))
      continue;
    environment.emplace_back(e);
  }
  environment.push_back("HOME=" + home);
  environment.push_back("NO_COLOR=1");
  if (options.dummyAudio)
    environment.push_back("SDL_AUDIODRIVER=dummy");
  // The caller's entries come last, after the filters, so they are passed on even when their names
  // are among those dropped above.
  environment.insert(environment.end(), options.environment.begin(),
                     options.environment.end());
  return environment;
}

// The strings are taken by value because execve wants writable pointers. Those pointers lead into
// these copies, so neither vector may change once they are collected.
ProcessResult runOnce(std::vector<std::string> argv,
                      std::vector<std::string> environment,
                      const ProgramOptions &options) {
  std::vector<char *> argvPointers;
  for (std::string &a : argv)
    argvPointers.push_back(a.data());
  argvPointers.push_back(nullptr);
  std::vector<char *> envPointers;
  for (std::string &e : environment)
    envPointers.push_back(e.data());
  envPointers.push_back(nullptr);

  int pipeFds[2];
  if (::pipe(pipeFds) != 0)
    return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    // A limit of 0 means that none is set. The child leaves through _exit so that it does not run
    // the test process's exit handlers; status 126 marks a limit that could not be set, 127 a
    // program that could not be executed.
    const struct rlimit limit { options.fileSizeLimit, options.fileSizeLimit };
    if (options.fileSizeLimit != 0 && ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
      ::_exit(126);
    ::dup2(pipeFds[1], 2);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    ::execve(argvPointers[0], argvPointers.data(), envPointers.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  ProcessResult result;
  char buffer[4096];
  // The read ends only when every write end is closed, which is why the parent has just closed its
  // own. Draining before waitpid also keeps a child with much to say from blocking on a full pipe.
  for (;;) {
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0)
      break;
    result.errorStream.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal has no exit code, so exitStatus keeps its initial value.
  if (WIFEXITED(status))
    result.exitStatus = WEXITSTATUS(status);
  return result;
}

// Now and then the sanitizer build's leak checker fails in its own
// thread-stopping step at exit and aborts a run that went well; such a run
// says so on its stream and is made again.
bool leakCheckerFailed(const ProcessResult &result) {
  // An exit code lies between 0 and 255, so a run that exited by itself never matches, whatever it
  // printed.
  return result.exitStatus == -1 &&
         result.errorStream.find(
             "LeakSanitizer has encountered a fatal error") !=
             std::string::npos;
}

} // namespace

ProcessResult runProgram(const std::string &home,
                         const std::vector<std::string> &args,
                         const ProgramOptions &options) {
  std::vector<std::string> argv = {QM_QUILLMOOR_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  if (options.frameWindow)
    argv.insert(argv.end(), {"--window", "640,480"});
  const std::vector<std::string> environment =
      programEnvironment(home, options);
  // After the fourth failure the last result is returned as it is, so the test sees the error.
  constexpr int kAttempts = 4;
  ProcessResult result;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    result = runOnce(argv, environment, options);
    if (!leakCheckerFailed(result))
      break;
  }
  return result;
}

} // namespace qm::testing
