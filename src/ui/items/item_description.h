// The description an item or weapon shows in the object action dialog: from
// a project's examine texts when a project is loaded, else from the classic
// game's, both by the object's classic id.
#pragma once

#include "core/catalogue/text_map.h"
#include "loaders/texts/examine_texts.h"

#include <string_view>

namespace qm {
struct Object;
}

namespace qm::ui {

struct DescriptionMaps {
    const core::TextMap* project = nullptr;  // set: it alone is read
    const ExamineTexts* classic = nullptr;
};

// Empty for an object that is neither an item nor a weapon, and for an id
// without a description.
std::string_view itemDescription(const DescriptionMaps& maps, const Object& object);

} // namespace qm::ui
