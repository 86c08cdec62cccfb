// What the dialog box and the cards show of an object: its rules row of
// weapons it cannot hold, its display name and its portrait; and the portrait
// of the dialog box's speaker.
#pragma once

#include "rules/rows/row_types.h"

#include <string_view>

namespace qm {
struct Object;
struct TextureSet;
struct World;
}

namespace qm::ui {

class IconCache;

struct ObjectCard {
    const rows::HiddenWeaponsRow* row = nullptr;  // none: it may hold everything
    std::string_view displayName;
    std::string_view portrait;  // its "portrait" text, else its own name
};

ObjectCard objectCard(World& world, Object& object);

// While the dialog box shows a line: the portrait of an actor the speaker
// names, else of the first speaker row that matches the speaker (a prefix
// row by the name's start, any other by the whole name, ASCII case ignored).
// None without a line, a match or a picture.
const TextureSet* portraitIcon(IconCache& cache, World& world);

} // namespace qm::ui
