// Added for the test programs: the test framework, which every test file
// includes and which costs more to parse than most of the files themselves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
