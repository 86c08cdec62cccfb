/*
 * Declares the settings screen from top to bottom: header, tab row, scrolling pane and bottom bar.
 * The rows work directly on the launcher's settings copy, so a change counts at once, and leaving
 * the screen neither saves nor undoes it. Clicks are handled while the elements are declared, so
 * the order of the calls decides what a click can still affect in the same frame. An element stays
 * open until its object goes out of scope, which is why fillers and buttons have their own braces.
 */
#include "launcher/render_walk.h"
#include "launcher/screens.h"

#include <array>

namespace qm::launcher {
namespace {

using namespace layout;

// Indexed by the ScalingMode value, like the texts below; both must keep the order of the words in
// settings/enums.cpp, since a chosen index is cast straight back to the mode.
constexpr std::array<std::string_view, 6> kModeNames = {"Integer", "Sharp", "Smooth", "Stretch", "Adaptive",
                                                        "Stretch-blur"};
constexpr std::array<std::string_view, 6> kModeTexts = {
    "How the original 640 \u00D7 480 image fills the screen. Integer: whole-number zoom, crisp pixels, may leave "
    "borders.",
    "How the original 640 \u00D7 480 image fills the screen. Sharp: fills the window keeping 4:3, sharp pixels.",
    "How the original 640 \u00D7 480 image fills the screen. Smooth: fills the window keeping 4:3, smoothed.",
    "How the original 640 \u00D7 480 image fills the screen. Stretch: the whole window, no borders; 4:3 is "
    "distorted on wide screens.",
    "How the original 640 \u00D7 480 image fills the screen. Adaptive: wide windows show more of large locations; "
    "battles and rooms are zoomed to fill the width.",
    "How the original 640 \u00D7 480 image fills the screen. Stretch-blur: 4:3 in the middle over a blurred, "
    "darkened copy instead of black borders.",
};

// A frame-rate row: the option whose value the field holds is selected;
// another value is described in `note`.
void rateRow(Widgets& w, std::string_view id, std::string_view title, uint32_t& field,
             const std::array<std::string_view, 3>& labels, const std::array<uint32_t, 3>& values,
             std::string_view listedText, std::string_view notePrefix, std::string_view noteSuffix,
             qm::text::FixedString<kNoteCapacity>& note)
{
    // With no match this stays 0, but listed is passed along as false to tell the row that the
    // field holds none of its options. With the values 30, 60 and 0, a field of 144 ends up here
    // and the note reads "now 144".
    size_t selected = 0;
    bool listed = false;
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] == field) {
            selected = i;
            listed = true;
        }
    std::string_view description = listedText;
    if (!listed) {
        // A note that does not fit is emptied, so the row shows no description rather than an old
        // one. The text lives in the caller's buffer, so the view stays valid after this function
        // returns.
        if (!note.set(qm::text::cat(notePrefix, field, noteSuffix))) note.clear();
        description = note.view();
    }
    const ChoiceResult choice = w.choiceRow(makeId(id), title, description, labels, selected, listed, true, false);
    // The field is written only on a choice, so an unlisted rate from the settings file survives a
    // visit to this screen.
    if (choice.changed) field = values[choice.index];
}

void displayTab(Widgets& w)
{
    Settings& s = w.launcher.settings;
    const auto mode = static_cast<size_t>(s.scaling);
    // A mode without a text of its own is described by the first one.
    const std::string_view modeText = mode < kModeTexts.size() ? kModeTexts[mode] : kModeTexts[0];
    const ChoiceResult choice =
        w.choiceRow(makeId("mode"), "Image mode", modeText, kModeNames, mode, true, true, false);
    if (choice.changed) s.scaling = static_cast<ScalingMode>(choice.index);
    w.toggleRow(makeId("hires"), "Sharp models and effects",
                "Render 3D models and effects at window resolution. Off: 640 \u00D7 480 like the original.", s.hires,
                false);
    w.toggleRow(makeId("fullscreen"), "Fullscreen", "Start in fullscreen. F11 or Alt+Enter to toggle in the game.",
                s.fullscreen, false);
    // In the order of UpscaleMode: Xbr is 0 and Off is 1, as the index is cast back below.
    constexpr std::array<std::string_view, 2> kUpscale = {"Smooth (xBR)", "Original pixels"};
    // The mask keeps the index within the two options. This row passes s.hires where the other
    // choice rows pass true, as the choice matters only with sharp models on. The closing true
    // marks the last row of the tab.
    const ChoiceResult upscale =
        w.choiceRow(makeId("upscale"), "Interface and portraits",
                    "With sharp models on: smoothed edges or the original pixels, just larger.", kUpscale,
                    static_cast<size_t>(s.upscale) & 1u, true, s.hires, true);
    if (upscale.changed) s.upscale = static_cast<UpscaleMode>(upscale.index);
}

void gameTab(Widgets& w)
{
    Launcher& launcher = w.launcher;
    Settings& s = launcher.settings;
    // The third option stores 0 for "Match display"; labels and values pair up by position, so the
    // default of 60 selects the second.
    rateRow(w, "fps", "Frame rate", s.fpsLimit, {"30", "60", "Match display"}, {30, 60, 0},
            "Frames per second in the active window. The world always runs at 30 ticks per second, like the original.",
            "Frames per second in the active window; now ",
            ", set in quillmoor.cfg. The world always runs at 30 ticks per second.", launcher.fpsNote);
    // Here 0 stands for "Same as active". The row has its own note buffer because both notes can
    // be on screen in one frame, and a shared one would show the second text twice.
    rateRow(w, "fps_bg", "Background frame rate", s.fpsBackground, {"15", "30", "Same as active"}, {15, 30, 0},
            "When the window loses focus. A minimized or fully covered window is not drawn at all.",
            "When the window loses focus; now ",
            ", set in quillmoor.cfg. A minimized or covered window is not drawn.", launcher.fpsBackgroundNote);
    w.toggleRow(makeId("pause_bg"), "Pause in background",
                "Pause the game and sound when the window loses focus or is minimized.", s.pauseBackground, false);
    w.toggleRow(makeId("launcher"), "Show launcher at startup",
                "Off: the game starts at once; hold Shift while starting it to see this window.", s.launcher, true);
}

void advancedTab(Widgets& w)
{
    Launcher& launcher = w.launcher;
    Settings& s = launcher.settings;
    w.toggleRow(makeId("debug"), "Debug overlays", "Battle status line, health bars and the F1 line.", s.debug, false);
    w.toggleRow(makeId("console"), "Developer console",
                "Open debug commands with ` or F2 in the game (heal, win the battle, give items\u2026).", s.console,
                false);
    // In the order of LogLevel: none, warnings, info.
    constexpr std::array<std::string_view, 3> kLog = {"None", "Warnings", "Info"};
    const ChoiceResult log =
        w.choiceRow(makeId("log"), "Terminal messages", "How much the game prints to the terminal it was started from.",
                    kLog, static_cast<size_t>(s.log) & 3u, true, true, false);
    if (log.changed) s.log = static_cast<LogLevel>(log.index);
    w.infoRow("Game folder", "The installed Harrowdeep (with dat and avi).", false, [&] {
        Element row(w.ui, {.layout = {.sizing = {grow(), fit()},
                                      .childGap = 8.0f,
                                      .childAlignment = {AlignX::Left, AlignY::Center}}});
        w.pathBox(makeId("game_path"), launcher.gamePathShown, s.gamePath.view(), 430.0f, "No folder chosen");
        // The label changes while the folder dialog is open but the id does not, and a click calls
        // chooseFolder in either state.
        if (w.outlineButton(makeId("browse"), launcher.folderDialogOpen ? "Choosing\u2026" : "Browse"))
            chooseFolder(launcher);
    });
    // This row has a path but no button: the location of the settings file can be seen here, not
    // changed.
    w.infoRow("Settings file",
              "Play saves the settings here (rewritten with an explanation of every key); Esc and closing the window "
              "leave it unchanged.",
              true, [&] {
                  w.pathBox(makeId("cfg_path"), launcher.settingsPathShown, launcher.settingsFilePath, 10000.0f, "");
              });
}

void header(Widgets& w)
{
    Element row(w.ui, {.layout = {.sizing = {grow(), fit()}, .childAlignment = {AlignX::Left, AlignY::Center}}});
    w.ui.text("SETTINGS", textStyle(palette::kTextBright, 2, 32, 1.0f));
    {
        // An empty element that grows takes up the free width and pushes the button to the right
        // edge.
        Element fill(w.ui, {.layout = {.sizing = {grow(), fixed(1.0f)}}});
    }
    const layout::ElementId back = makeId("back");
    // The colour is needed before the button is declared, so the id is made first and the hover is
    // asked by id.
    const Colour ink = w.hovered(back) ? palette::kAccent : Colour{200, 197, 188, 255};
    {
        Element button(w.ui, {.id = back,
                              .layout = {.padding = Padding::axes(4.0f, 6.0f),
                                         .childGap = 6.0f,
                                         .childAlignment = {AlignX::Left, AlignY::Center}}});
        w.icon(Icon::BackArrow, ink, 15.0f);
        w.ui.text("BACK TO LAUNCHER", textStyle(ink, 0, 13));
    }
    // Only the flag changes here, so the rest of the screen is still declared in this frame.
    if (w.clicked(back)) w.launcher.settingsOpen = false;
}

void tabs(Widgets& w)
{
    constexpr std::array<std::string_view, 3> kTabs = {"DISPLAY", "GAME", "ADVANCED"};
    Element row(w.ui, {.layout = {.sizing = {grow(), fit()}, .childGap = 25.0f},
                       .border = {{68, 70, 62, 255}, {0.0f, 0.0f, 0.0f, 1.0f, 0.0f}}});
    for (uint32_t i = 0; i < kTabs.size(); ++i) {
        const layout::ElementId id = makeId("tab", i);
        // The launcher's tab counts from 1 here because 0 is LauncherTab::Play, which has no place
        // in this row. GAME is at index 1 and so is tab 2, LauncherTab::Game; with tab 0 none of
        // the three is highlighted.
        const bool current = w.launcher.tab == i + 1;
        const Colour label = current ? palette::kAccent
                                     : (w.hovered(id) ? palette::kTextBright : Colour{165, 165, 155, 255});
        {
            Element tab(w.ui, {.id = id,
                               .layout = {.padding = {2.0f, 2.0f, 0.0f, 12.0f}},
                               .border = {current ? palette::kAccent : Colour{}, {0.0f, 0.0f, 0.0f, 2.0f, 0.0f}}});
            w.ui.text(kTabs[i], textStyle(label, 1, 14));
        }
        // The highlight above was already chosen with the old tab, so it moves in the next frame,
        // while the pane, declared after this row, shows the new tab at once.
        if (w.clicked(id)) w.launcher.tab = static_cast<uint8_t>(i + 1);
    }
}

void pane(Widgets& w)
{
    const layout::ElementId id = makeId("pane");
    // Needed in each frame, since the list of containers is emptied before every declaration;
    // without it the pane would have no scrollbar to draw or drag.
    w.launcher.scrolling.declare(id);
    const layout::ScrollData kept = w.ui.scrollData(id);
    // The layout keeps the scroll position, which the wheel and a thumb drag change, and it is
    // handed back here to shift the rows. Without a kept position the pane starts at the top. The
    // three tabs share this one id, and so one scroll container.
    const layout::Vec2 offset = kept.position != nullptr ? *kept.position : layout::Vec2{};
    Element pane(w.ui, {.id = id,
                        .layout = {.sizing = {grow(), grow()},
                                   .padding = {0.0f, 14.0f, 6.0f, 6.0f},
                                   .direction = Direction::TopToBottom},
                        .clip = {.vertical = true, .childOffset = offset}});
    // Tab 0 shows the display settings as tab 1 does, and any value above 2 shows the advanced
    // ones, so the pane is never empty.
    if (w.launcher.tab <= 1)
        displayTab(w);
    else if (w.launcher.tab == 2)
        gameTab(w);
    else
        advancedTab(w);
}

void bottomBar(Widgets& w)
{
    Element bar(w.ui, {.layout = {.sizing = {grow(), fit()},
                                  .padding = {0.0f, 0.0f, 12.0f, 0.0f},
                                  .childAlignment = {AlignX::Left, AlignY::Center}},
                       .border = {{59, 62, 55, 255}, {0.0f, 0.0f, 1.0f, 0.0f, 0.0f}}});
    w.ui.text("SETTINGS ARE SAVED WHEN YOU PRESS PLAY", textStyle({153, 151, 142, 255}, 0, 11, 1.0f));
    {
        // The growing filler keeps DONE at the right edge.
        Element fill(w.ui, {.layout = {.sizing = {grow(), fixed(1.0f)}}});
    }
    const layout::ElementId done = makeId("done");
    {
        Element button(w.ui, {.id = done,
                              .layout = {.padding = Padding::axes(30.0f, 12.0f),
                                         .childAlignment = {AlignX::Center, AlignY::Center}},
                              .background = w.hovered(done) ? palette::kAccentHover : palette::kAccent,
                              .cornerRadius = CornerRadius::all(4.0f)});
        w.ui.text("DONE", textStyle(palette::kOnAccent, 1, 14, 1.0f));
    }
    // Does the same as the back button in the header; the settings file is not written here.
    if (w.clicked(done)) w.launcher.settingsOpen = false;
}

} // namespace

void declareSettings(Widgets& w)
{
    // The root stays open until the function returns, so the four parts become its children. Its
    // custom pointer selects the background panel that the render walk draws and must point at a
    // lasting constant, since it is read only when the commands are drawn.
    Element root(w.ui, {.id = makeId("settings"),
                        .layout = {.sizing = {grow(), grow()},
                                   .padding = {31.0f, 31.0f, 22.0f, 18.0f},
                                   .direction = Direction::TopToBottom},
                        .custom = &kSettingsPanel});
    header(w);
    {
        Element gap(w.ui, {.layout = {.sizing = {fixed(1.0f), fixed(18.0f)}}});
    }
    tabs(w);
    // The pane grows in height and takes what the other parts leave, which keeps the bottom bar at
    // the lower edge.
    pane(w);
    bottomBar(w);
}

} // namespace qm::launcher
