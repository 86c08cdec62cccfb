// Runs the built program as a user would, in a process of its own, and keeps
// its exit status and error stream.
#pragma once

#include <string>
#include <sys/resource.h>
#include <vector>

namespace qm::testing {

struct ProcessResult {
  int exitStatus = -1;
  std::string errorStream;
};

struct ProgramOptions {
  // Takes away every display and video driver choice.
  bool withoutDisplay = false;
  // Plays through SDL's dummy audio driver, with none of the QUILLMOOR_
  // variables of the caller's environment.
  bool dummyAudio = false;
  // The program's ulimit -f, in bytes; 0: none.
  rlim_t fileSizeLimit = 0;
  // A window of the frame's own size, 640 x 480 (--window): the frames and
  // shots are the same, and the software renderer draws a quarter of the
  // default window's pixels.
  bool frameWindow = false;
  // Further "NAME=value" entries of the program's environment.
  std::vector<std::string> environment;
};

// The program with HOME pointed at `home`, no data home and no colour.
ProcessResult runProgram(const std::string &home,
                         const std::vector<std::string> &args,
                         const ProgramOptions &options = {});

} // namespace qm::testing
