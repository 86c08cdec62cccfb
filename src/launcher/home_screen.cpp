/*
 * Declares the launcher's home screen anew each frame and acts on clicks as it goes. Elements nest
 * by C++ scope: what is declared while an Element lives goes inside it, so the inner braces shape
 * the layout and must not be dropped. declareHome opens the root and runs the sections in order;
 * they share the Launcher, so a click in one section is seen by the sections declared after it,
 * and by the earlier ones in the next frame.
 */
#include "launcher/build_id.h"
#include "launcher/folder_pick.h"
#include "launcher/render_walk.h"
#include "launcher/screens.h"

namespace qm::launcher {
namespace {

using namespace layout;

constexpr Colour kCheckTint{181, 220, 160, 255};
constexpr Colour kCheckRing{142, 199, 113, 255};
constexpr Colour kWarning{227, 123, 104, 255};
constexpr Colour kFooter{153, 151, 142, 255};

void spacer(layout::Layout& ui, float height)
{
    // The element closes at once and stays empty; in a top-to-bottom parent only its height
    // matters.
    Element gap(ui, {.layout = {.sizing = {fixed(1.0f), fixed(height)}}});
}

void playButton(Widgets& w)
{
    Launcher& launcher = w.launcher;
    const layout::ElementId id = makeId("play");
    const bool available = playAvailable(launcher);
    // Including availability here keeps a disabled button from lighting up under the pointer.
    const bool over = available && w.hovered(id);
    const Colour ink = available ? palette::kOnAccent : palette::kTextDisabled;
    {
        // The box must carry the same id that hovered and clicked ask about, or the button would
        // not react.
        Element button(w.ui, {.id = id,
                              .layout = {.sizing = {fixed(196.0f), fixed(54.0f)},
                                         .childGap = 10.0f,
                                         .childAlignment = {AlignX::Center, AlignY::Center}},
                              .background = available ? (over ? palette::kAccentHover : palette::kAccent)
                                                      : Colour{44, 42, 36, 255},
                              .cornerRadius = CornerRadius::all(5.0f),
                              .border = {available ? palette::kAccentBorder : Colour{62, 60, 52, 255},
                                         layout::BorderWidth::outside(1.0f)}});
        w.icon(Icon::Play, ink, 16.0f);
        w.ui.text("PLAY", textStyle(ink, 1, 14, 1.0f));
    }
    // The box keeps its id while disabled, so availability has to be tested again before a click
    // counts.
    if (available && w.clicked(id)) {
        launcher.closed = false;
        launcher.done = true;
    }
}

void gameColumn(Widgets& w)
{
    Launcher& launcher = w.launcher;
    Element column(w.ui, {.layout = {.childGap = 8.0f, .direction = Direction::TopToBottom}});
    w.ui.text("GAME", textStyle({188, 185, 176, 255}, 1, 10, 1.0f));
    Element row(w.ui, {.layout = {.childGap = 4.0f}});
    // Taken before the buttons are declared, so a click moves the highlight in the next frame. A
    // setting that names no listed package gives null, which highlights "Original".
    const PackageEntry* named = namedPackage(launcher.folder.packages, launcher.settings.package.view());
    if (w.gameButton(0, "Original", named == nullptr, true)) launcher.settings.package.clear();
    for (size_t i = 0; i < launcher.folder.packages.size(); ++i) {
        const PackageEntry& entry = launcher.folder.packages[i];
        // Button 0 is "Original", so package i gets number i + 1 and the numbers stay distinct.
        // Comparing addresses highlights one entry even if two share a name. The click stores the
        // name and not the title, because namedPackage looks for names.
        if (w.gameButton(static_cast<uint32_t>(i + 1), entry.title, named == &entry, entry.compatible))
            Settings::setPath(launcher.settings.package, entry.name);
    }
}

void statusRow(Widgets& w)
{
    Launcher& launcher = w.launcher;
    // Worked out after gameColumn has run, so a package picked in this frame is already described
    // here.
    launcher.status = statusText(launcher.folder, launcher.settings.package.view());
    const bool warning = launcher.status.warning;
    const Colour tone = warning ? kWarning : kCheckTint;
    Element row(w.ui, {.layout = {.childGap = 10.0f, .childAlignment = {AlignX::Left, AlignY::Center}}});
    {
        // The corner radius of 12 is half the side of 24, which turns the square into a circle.
        Element circle(w.ui, {.layout = {.sizing = {fixed(24.0f), fixed(24.0f)},
                                         .childAlignment = {AlignX::Center, AlignY::Center}},
                              .cornerRadius = CornerRadius::all(12.0f),
                              .border = {warning ? kWarning : kCheckRing, layout::BorderWidth::outside(1.0f)}});
        w.icon(warning ? Icon::Warning : Icon::CheckMark, tone, 13.0f);
    }
    {
        // The limit of 430 gives the detail text a width to wrap at, however wide the window is.
        Element texts(w.ui, {.layout = {.sizing = {grow(0.0f, 430.0f), fit()},
                                        .childGap = 4.0f,
                                        .direction = Direction::TopToBottom}});
        w.ui.text(launcher.status.title, textStyle(tone, 0, 12));
        TextConfig detail = textStyle({170, 166, 155, 255}, 0, 10);
        detail.wrap = layout::WrapMode::Words;
        detail.lineHeight = 15.0f;
        w.ui.text(launcher.status.detail.view(), detail);
    }
    const FolderStatus folder = launcher.folder.status;
    // The status must be tested first: outlineButton declares the button as well as reporting the
    // click, so calling it first would show the button even when the folder is found.
    if (folder != FolderStatus::Found && folder != FolderStatus::ProjectFound &&
        w.outlineButton(makeId("choose_folder"), launcher.folderDialogOpen ? "Choosing\u2026" : "Choose folder"))
        chooseFolder(launcher);
}

void content(Widgets& w)
{
    Element column(w.ui, {.layout = {.sizing = {grow(), fit()},
                                     .padding = {56.0f, 0.0f, 0.0f, 0.0f},
                                     .direction = Direction::TopToBottom}});
    w.ui.text("INDEPENDENT PROJECT \u00B7 HARROWDEEP", textStyle({227, 155, 76, 255}, 1, 10, 3.0f));
    spacer(w.ui, 17.0f);
    TextConfig wordmark = textStyle(palette::kTextBright, 3, 96, 1.0f);
    // Less than the text size of 96, so the two lines of the name sit close together.
    wordmark.lineHeight = 70.0f;
    w.ui.text("QUILLMOOR", wordmark);
    {
        // One word in two colours: two texts side by side in a row without a gap.
        Element line(w.ui, {});
        w.ui.text("HARROW", wordmark);
        wordmark.colour = palette::kAccent;
        w.ui.text("DEEP", wordmark);
    }
    spacer(w.ui, 16.0f);
    w.ui.text("OPEN-SOURCE ENGINE FOR THE ORIGINAL GAME", textStyle({198, 194, 184, 255}, 0, 10, 2.0f));
    spacer(w.ui, 42.0f);
    {
        // Aligned at the bottom, so PLAY lines up with the package buttons and not with the "GAME"
        // label above them.
        Element row(w.ui, {.layout = {.childGap = 18.0f, .childAlignment = {AlignX::Left, AlignY::Bottom}}});
        playButton(w);
        gameColumn(w);
    }
    spacer(w.ui, 24.0f);
    statusRow(w);
}

void corner(Widgets& w)
{
    Launcher& launcher = w.launcher;
    // Floats at the parent's top right corner, outside the column's flow; the negative x offset
    // moves it inwards from the edge.
    Element group(w.ui, {.layout = {.childGap = 9.0f},
                         .floating = {.attachTo = layout::AttachTo::Parent,
                                      .offset = {-24.0f, 20.0f},
                                      .attach = {layout::AttachPoint::RightTop, layout::AttachPoint::RightTop}}});
    if (w.iconButton(makeId("open_settings"), Icon::Gear)) {
        // Set on each opening, so the settings start on this tab whichever one was shown last.
        launcher.tab = 1;
        launcher.settingsOpen = true;
    }
    if (w.iconButton(makeId("about"), Icon::Information)) {
        launcher.toastText = aboutText();
        // An end time on the same clock as now. Clicking again starts the full time anew, and the
        // toast shows in this same frame because declareHome tests it after corner.
        launcher.toastUntil = launcher.now + kToastMs;
    }
}

} // namespace

bool playAvailable(const Launcher& launcher)
{
    return launcher::playAvailable(launcher.folder, launcher.settings.package.view());
}

void declareHome(Widgets& w)
{
    Launcher& launcher = w.launcher;
    Element root(w.ui, {.id = makeId("home"),
                        .layout = {.sizing = {grow(), grow()}, .direction = Direction::TopToBottom},
                        .custom = &kHomePanel});
    corner(w);
    spacer(w.ui, 56.0f);
    content(w);
    {
        // Takes up all the height left over, which pushes the footer to the bottom of the window.
        Element fill(w.ui, {.layout = {.sizing = {fixed(1.0f), grow()}}});
    }
    {
        Element footer(w.ui, {.layout = {.sizing = {grow(), fit()}, .padding = {26.0f, 26.0f, 0.0f, 18.0f}}});
        w.ui.text("INDEPENDENT \u00B7 OPEN SOURCE \u00B7 COMMUNITY DRIVEN", textStyle(kFooter, 1, 9, 1.0f));
        {
            // Does the same sideways: the build text ends up at the right edge.
            Element fill(w.ui, {.layout = {.sizing = {grow(), fixed(1.0f)}}});
        }
        w.ui.text(buildText(), textStyle(kFooter, 1, 9, 1.0f));
    }
    // The text is not cleared when its time is up; the comparison with now alone hides it.
    if (!launcher.toastText.empty() && launcher.now < launcher.toastUntil) {
        // Floating with passthrough, the toast moves nothing in the layout and lets the pointer
        // reach what lies beneath it.
        Element toast(w.ui, {.layout = {.padding = Padding::axes(15.0f, 10.0f)},
                             .background = {37, 41, 33, 255},
                             .cornerRadius = CornerRadius::all(4.0f),
                             .border = {{124, 103, 61, 255}, layout::BorderWidth::outside(1.0f)},
                             .floating = {.attachTo = layout::AttachTo::Parent,
                                          .offset = {-24.0f, -55.0f},
                                          .attach = {layout::AttachPoint::RightBottom, layout::AttachPoint::RightBottom},
                                          .zIndex = 10,
                                          .pointerCapture = layout::PointerCapture::Passthrough}});
        w.ui.text(launcher.toastText, textStyle(palette::kTextBright, 0, 11));
    }
}

} // namespace qm::launcher
