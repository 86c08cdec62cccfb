/*
 * Declares the launcher's buttons, rows and path box into the current frame's layout. An Element
 * stays open until its scope ends, so whatever is declared within that scope becomes its child,
 * and the braces decide the nesting. Clickable controls combine the launcher's pressed flag with
 * the layout's pointer test, then return the answer or, for a toggle, flip the caller's field.
 * Setting rows share one frame and take the control at their end as a callback. Nothing is
 * remembered here between frames; state lives in the launcher, the layout and the caller.
 */
#include "launcher/widgets.h"

#include "launcher/folder_pick.h"
#include "launcher/layout/path_cut.h"
#include "launcher/render_walk.h"

namespace qm::launcher {
namespace {

using layout::AlignY;
using layout::Colour;
using layout::CornerRadius;
using layout::Direction;
using layout::ElementDeclaration;
using layout::Element;
using layout::fit;
using layout::fixed;
using layout::grow;
using layout::Padding;
using layout::TextConfig;
using layout::WrapMode;

constexpr layout::ChildAlignment kCentred{layout::AlignX::Center, AlignY::Center};
constexpr Colour kRowLine{52, 55, 49, 255};
constexpr Colour kDescription{147, 149, 140, 255};
constexpr Colour kPathBorder{72, 75, 67, 255};
// Taken off the box's last width before a path is cut to fit: a box 300 wide leaves 280 for the
// text.
constexpr float kPathRoomMargin = 20.0f;

layout::Border outline(Colour colour) { return {colour, layout::BorderWidth::outside(1.0f)}; }

} // namespace

TextConfig textStyle(Colour colour, uint16_t fontId, uint16_t fontSize, float spacing, WrapMode wrap)
{
    TextConfig config;
    config.colour = colour;
    config.fontId = fontId;
    config.fontSize = fontSize;
    config.letterSpacing = spacing;
    config.wrap = wrap;
    return config;
}

bool Widgets::hovered(layout::ElementId id) const { return ui.pointerOver(id); }

// The flag covers one loop iteration, so a held button does not click again on later frames.
// Disabled or blocked states are not known here; a control that has them must add them to the
// answer itself.
bool Widgets::clicked(layout::ElementId id) const { return launcher.pressed && ui.pointerOver(id); }

bool Widgets::outlineButton(layout::ElementId id, std::string_view label)
{
    const bool blocked = launcher.folderDialogOpen;
    const bool over = !blocked && hovered(id);
    {
        Element button(ui, {.id = id,
                            .layout = {.padding = Padding::axes(14.0f, 10.0f), .childAlignment = kCentred},
                            .background = over ? Colour{47, 40, 28, 255} : Colour{36, 32, 24, 255},
                            .cornerRadius = CornerRadius::all(4.0f),
                            .border = outline(over ? palette::kAccent : Colour{106, 88, 64, 255})});
        ui.text(label, textStyle(blocked ? palette::kTextDisabled : Colour{243, 160, 66, 255}, 0, 13));
    }
    return !blocked && clicked(id);
}

// The id comes from "game" and the index, so two buttons in one frame need different indices.
// Being selected overrides the background and border, while a disabled button keeps its disabled
// text colour even when selected.
bool Widgets::gameButton(uint32_t index, std::string_view label, bool selected, bool enabled)
{
    const layout::ElementId id = layout::makeId("game", index);
    const bool over = hovered(id);
    Colour background{23, 26, 24, 187}, border = over ? palette::kAccent : Colour{89, 90, 81, 255};
    Colour text = enabled ? Colour{210, 207, 198, 255} : palette::kTextDisabled;
    if (selected) {
        background = {48, 35, 25, 255};
        border = palette::kAccent;
        text = enabled ? palette::kAccent : palette::kTextDisabled;
    }
    {
        Element button(ui, {.id = id,
                            .layout = {.padding = Padding::axes(15.0f, 11.0f), .childAlignment = kCentred},
                            .background = background,
                            .cornerRadius = CornerRadius::all(4.0f),
                            .border = outline(border)});
        ui.text(label, textStyle(text, 0, 12));
    }
    return enabled && !selected && clicked(id);
}

// Without a picture source, or when the source has no texture for this icon, an empty square of
// the same size takes its place, so the neighbours do not move.
void Widgets::icon(Icon which, Colour tint, float size)
{
    const void* picture = launcher.pictures != nullptr ? launcher.pictures->icon(which) : nullptr;
    if (picture == nullptr) {
        Element spacer(ui, {.layout = {.sizing = {fixed(size), fixed(size)}}});
        return;
    }
    Element image(ui, {.layout = {.sizing = {fixed(size), fixed(size)}},
                       .background = tint,
                       .image = picture,
                       .userData = &kTintMarker});
}

bool Widgets::iconButton(layout::ElementId id, Icon which)
{
    const bool over = hovered(id);
    {
        Element button(ui, {.id = id,
                            .layout = {.sizing = {fixed(35.0f), fixed(35.0f)}, .childAlignment = kCentred},
                            .background = {22, 24, 21, 176},
                            .cornerRadius = CornerRadius::all(5.0f),
                            .border = outline(over ? palette::kAccent : Colour{90, 90, 82, 255})});
        icon(which, over ? palette::kAccent : Colour{221, 221, 221, 255}, 18.0f);
    }
    return clicked(id);
}

// The title and description sit in a column that takes the spare width, which pushes the control
// to the right edge. Here enabled only picks the text colours; a caller that wants the control
// itself disabled must see to that in its callback.
void Widgets::settingRow(layout::ElementId id, std::string_view title, std::string_view description, bool enabled,
                         bool last, FunctionRef<void()> control)
{
    Element row(ui, {.id = id,
                     .layout = {.sizing = {grow(), fit()},
                                .padding = {0.0f, 0.0f, 13.0f, 13.0f},
                                .childGap = 18.0f,
                                .childAlignment = {layout::AlignX::Left, AlignY::Center}},
                     .border = {kRowLine, {0.0f, 0.0f, 0.0f, last ? 0.0f : 1.0f, 0.0f}}});
    {
        Element texts(ui, {.layout = {.sizing = {grow(), fit()}, .childGap = 5.0f, .direction = Direction::TopToBottom}});
        ui.text(title, textStyle(enabled ? palette::kTextBright : palette::kTextDisabled, 1, 15));
        Element box(ui, {.layout = {.sizing = {grow(0.0f, 560.0f), fit()}}});
        TextConfig config = textStyle(enabled ? kDescription : palette::kTextDisabled, 0, 12, 0.0f, WrapMode::Words);
        config.lineHeight = 17.0f;
        ui.text(description, config);
    }
    // Called after the text column has closed but while the row is still open, so its elements
    // land beside the text. The callback has finished by the time this function returns, which
    // lets callers capture locals by reference.
    control();
}

void Widgets::infoRow(std::string_view title, std::string_view description, bool last, FunctionRef<void()> content)
{
    Element row(ui, {.layout = {.sizing = {grow(), fit()},
                                .padding = {0.0f, 0.0f, 13.0f, 13.0f},
                                .childGap = 5.0f,
                                .direction = Direction::TopToBottom},
                     .border = {kRowLine, {0.0f, 0.0f, 0.0f, last ? 0.0f : 1.0f, 0.0f}}});
    ui.text(title, textStyle(palette::kTextBright, 1, 15));
    {
        Element box(ui, {.layout = {.sizing = {grow(0.0f, 560.0f), fit()}}});
        TextConfig config = textStyle(kDescription, 0, 12, 0.0f, WrapMode::Words);
        config.lineHeight = 17.0f;
        ui.text(description, config);
    }
    {
        // With the gap of 5 on both sides of it, this spacer of 3 puts 13 between the description
        // and the content instead of 5.
        Element spacer(ui, {.layout = {.sizing = {fixed(1.0f), fixed(3.0f)}}});
    }
    content();
}

void Widgets::toggleRow(layout::ElementId id, std::string_view title, std::string_view description, bool& field,
                        bool last)
{
    // Flipped before anything is declared, so the row already shows the new state in the frame
    // that handles the press. The id belongs to the row, which makes its whole area the click
    // target.
    if (clicked(id)) field = !field;
    const bool on = field;
    settingRow(id, title, description, true, last, [&] {
        Element track(ui, {.layout = {.sizing = {fixed(44.0f), fixed(25.0f)}},
                           .background = on ? palette::kAccent : Colour{68, 70, 63, 255},
                           .cornerRadius = CornerRadius::all(12.5f)});
        // The knob keeps a margin of 3 in both states: when on, 22 + 19 = 41 of the track's 44,
        // and vertically 3 + 19 + 3 = 25. Floating takes it out of the track's normal flow, so the
        // offset alone places it.
        Element knob(ui, {.layout = {.sizing = {fixed(19.0f), fixed(19.0f)}},
                          .background = on ? Colour{21, 21, 21, 255} : Colour{221, 221, 221, 255},
                          .cornerRadius = CornerRadius::all(9.5f),
                          .floating = {.attachTo = layout::AttachTo::Parent, .offset = {on ? 22.0f : 3.0f, 3.0f}}});
    });
}

// Reports a pick without storing it: changed stays false unless an enabled option other than the
// selected one was clicked, and index means something only when changed is true. With hasSelection
// false no option is highlighted and each can be picked, whatever selected holds.
ChoiceResult Widgets::choiceRow(layout::ElementId id, std::string_view title, std::string_view description,
                                std::span<const std::string_view> options, size_t selected, bool hasSelection,
                                bool enabled, bool last)
{
    ChoiceResult result;
    settingRow(id, title, description, enabled, last, [&] {
        Element buttons(ui, {.layout = {.childGap = 4.0f}});
        for (size_t i = 0; i < options.size(); ++i) {
            const layout::ElementId optionId = layout::makeId(id.name, static_cast<uint32_t>(i));
            const bool isSelected = hasSelection && i == selected;
            const bool over = enabled && hovered(optionId);
            Colour background{26, 28, 25, 255}, border{72, 75, 67, 255};
            Colour label = enabled ? Colour{193, 192, 184, 255} : palette::kTextDisabled;
            if (isSelected && enabled) {
                background = palette::kAccent;
                border = palette::kAccent;
                label = {23, 19, 14, 255};
            } else if (over) {
                background = {37, 39, 31, 255};
                border = {106, 108, 98, 255};
            }
            Element button(ui, {.id = optionId,
                                .layout = {.padding = Padding::axes(12.0f, 9.0f), .childAlignment = kCentred},
                                .background = background,
                                .cornerRadius = CornerRadius::all(3.0f),
                                .border = outline(border)});
            ui.text(options[i], textStyle(label, isSelected ? 1 : 0, 13));
            if (enabled && !isSelected && clicked(optionId)) result = {i, true};
        }
    });
    return result;
}

// The cut relies on the width from an earlier layout, so on the first frame, or with no fonts, the
// full path is declared and the clip hides what sticks out. A resized box is likewise cut for its
// former width for one frame.
void Widgets::pathBox(layout::ElementId id, std::span<char> scratch, std::string_view path, float maxWidth,
                      std::string_view placeholder)
{
    const TextConfig config = textStyle({213, 210, 200, 255}, 0, 13);
    std::string_view shown = path;
    if (const std::optional<layout::Box> last = ui.elementBox(id); last && launcher.fonts != nullptr)
        shown = layout::cutPathStart(path, last->width - kPathRoomMargin, *launcher.fonts, config, scratch);
    // A cut text can be as long as the path, as when three bytes give way to the three of "…" in
    // UTF-8, so the address is compared too.
    const bool shortened = shown.size() != path.size() || shown.data() != path.data();
    Element box(ui, {.id = id,
                     .layout = {.sizing = {grow(0.0f, maxWidth), fixed(37.0f)},
                                .padding = Padding::axes(11.0f, 0.0f),
                                .childAlignment = {layout::AlignX::Left, AlignY::Center}},
                     .background = {23, 25, 22, 255},
                     .cornerRadius = CornerRadius::all(3.0f),
                     .border = outline(kPathBorder),
                     .clip = {.horizontal = true}});
    if (path.empty())
        ui.text(placeholder, textStyle(palette::kTextDisabled, 0, 13));
    else
        ui.text(shown, config);
    if (!shortened || !hovered(id)) return;
    // Hung from the box's lower left corner, 4 below it. Passing the pointer through keeps the
    // tooltip from taking the hover away from what lies beneath.
    Element tooltip(ui, {.layout = {.padding = Padding::axes(10.0f, 6.0f)},
                         .background = {37, 39, 31, 255},
                         .cornerRadius = CornerRadius::all(4.0f),
                         .border = outline({68, 70, 62, 255}),
                         .floating = {.attachTo = layout::AttachTo::Parent,
                                      .offset = {0.0f, 4.0f},
                                      .attach = {layout::AttachPoint::LeftTop, layout::AttachPoint::LeftBottom},
                                      .zIndex = 10,
                                      .pointerCapture = layout::PointerCapture::Passthrough}});
    ui.text(path, textStyle(palette::kTextBright, 0, 13));
}

// Only a dialog that really started sets folderDialogOpen. While that flag is set, the window loop
// asks for an answer and outlineButton ignores clicks.
void chooseFolder(Launcher& launcher)
{
    if (launcher.folderDialogOpen) return;
    switch (startFolderDialog(launcher.window, launcher.settings.gamePath.view())) {
    case DialogStart::Started: launcher.folderDialogOpen = true; return;
    case DialogStart::AlreadyOpen: return;
    case DialogStart::NoPicker:
        launcher.toastText = noPickerText(launcher.settingsFilePath);
        launcher.toastUntil = launcher.now + kToastMs;
        return;
    }
}

} // namespace qm::launcher
