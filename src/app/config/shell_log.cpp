/*
 * Sends the start-up's fixed messages to the log as errors; these functions only print, so ending
 * the run is up to the caller.
 */
#include "app/config/shell_log.h"

#include "platform/log.h"
#include "platform/text.h"

namespace qm::config {

void logUsage()
{
    // The pieces join into one message with nothing between them, so each but the last must end in
    // a space.
    log::error("usage: quillmoor-viewer <game-dir> [archive, e.g. 01_port/sprite.dat] [--image N] [--level] "
               "[--hide-objects] [--walk 1|2] [--areas] [--heroes] [--play] "
               "[--start location:L[@area]|battle:B|test-room:C[@B]] [--load-slot N] [--console CMD] "
               "[--scroll X,Y] [--time MS] [--shot out.png] [--frames N --frames-dir DIR] [--input SCRIPT] "
               "[--mix-dump OUT]");
}

void logGameDirNotSet(std::optional<std::string_view> settingsFilePath)
{
    log::error(text::cat("game directory not set: pass it as the first argument or set game_path in ",
                         settingsFilePath.value_or("quillmoor.cfg")));
}

void logFramesWithoutDir() { log::error("--frames N needs --frames-dir DIR"); }

} // namespace qm::config
