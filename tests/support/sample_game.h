// The sample game for tests that need a whole game folder: written once per
// test run by the fixture writer (once per program run outside ctest), then
// copied for each test.
#pragma once

#include "platform/result.h"

#include <string_view>

namespace qm::testing {

// The same files fixtures::writeSampleGame writes into `folder`.
Status copySampleGame(std::string_view folder);

} // namespace qm::testing
