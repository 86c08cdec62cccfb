// The launcher's controls: each declares its elements for the current frame
// and, when it can be clicked, answers whether the button went down over it
// in this loop iteration (judged on the last layout's boxes).
#pragma once

#include "launcher/art.h"
#include "launcher/launcher.h"
#include "launcher/layout/element.h"
#include "platform/function_ref.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace qm::launcher {

// A text's colour, font, size and letter spacing, on one line unless wrapped.
layout::TextConfig textStyle(layout::Colour colour, uint16_t fontId, uint16_t fontSize, float spacing = 0.0f,
                             layout::WrapMode wrap = layout::WrapMode::None);

struct ChoiceResult {
    size_t index = 0;
    bool changed = false;
};

struct Widgets {
    Launcher& launcher;
    layout::Layout& ui;

    bool clicked(layout::ElementId id) const;
    bool hovered(layout::ElementId id) const;

    // Ignores the pointer while a folder dialog is showing.
    bool outlineButton(layout::ElementId id, std::string_view label);
    // Clicks count only when enabled and not selected.
    bool gameButton(uint32_t index, std::string_view label, bool selected, bool enabled);
    bool iconButton(layout::ElementId id, Icon icon);
    void icon(Icon icon, layout::Colour tint, float size);

    void toggleRow(layout::ElementId id, std::string_view title, std::string_view description, bool& field, bool last);
    ChoiceResult choiceRow(layout::ElementId id, std::string_view title, std::string_view description,
                           std::span<const std::string_view> options, size_t selected, bool hasSelection, bool enabled,
                           bool last);
    // A row of the settings pane: title and description at the left, then
    // whatever `control` declares.
    void settingRow(layout::ElementId id, std::string_view title, std::string_view description, bool enabled, bool last,
                    FunctionRef<void()> control);
    // A row whose title, description and content stack in a column.
    void infoRow(std::string_view title, std::string_view description, bool last, FunctionRef<void()> content);
    // One line showing a path, its start given up for "…" when it is too
    // wide; hovered while shortened, the whole path shows in a tooltip.
    void pathBox(layout::ElementId id, std::span<char> scratch, std::string_view path, float maxWidth,
                 std::string_view placeholder);
};

// Starts the folder dialog from "Browse" or "Choose folder"; without a
// picker program the toast says how to set the folder instead.
void chooseFolder(Launcher& launcher);

} // namespace qm::launcher
