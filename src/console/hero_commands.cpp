// The hero and item commands.
#include "console/command_context.h"
#include "console/object_lookup.h"
#include "core/world/world.h"
#include "platform/text.h"

namespace qm::console {

Status runHeroCommand(CommandContext& context)
{
    switch (context.code) {
    case Command::Godmode: {
        uint8_t& godmode = context.world.console.godmode;
        godmode = godmode != 0 ? 0 : 1;
        context.out += text::cat("godmode ", godmode != 0 ? "on" : "off", "\n");
        return success();
    }
    default: return success();
    }
}

} // namespace qm::console
