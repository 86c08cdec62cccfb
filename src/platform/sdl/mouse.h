// The mouse cursor's visibility.
#pragma once

namespace qm::platform {

bool cursorVisible();
void hideCursor();
void showCursor();

} // namespace qm::platform
