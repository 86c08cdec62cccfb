/*
 * Runs the launcher window from opening to closing, either interactively or to write one picture.
 * run builds the video part, window, renderer, fonts and atlas in that order, and leaving its
 * scope takes them down in reverse, on error paths too. In between it hands a Launcher full of
 * borrowed pointers to loop, which turns events into frames until done is set, or to writePicture,
 * which draws a few frames and reads the result back. Only a run that ends in Play copies the
 * edited settings to the caller.
 */
#include "launcher/window_run.h"

#include "launcher/folder_pick.h"
#include "launcher/input.h"
#include "launcher/launcher.h"
#include "launcher/text/faces.h"
#include "platform/env.h"
#include "platform/log.h"
#include "platform/png.h"
#include "platform/sdl/clock.h"
#include "platform/sdl/events.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/subsystems.h"
#include "platform/sdl/texture.h"
#include "platform/sdl/window.h"
#include "platform/text.h"
#include "platform/window_icon.h"

#include <array>
#include <memory>

namespace qm::launcher {
namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 620;
constexpr int kMinWidth = 760;
constexpr int kMinHeight = 540;
constexpr int kWaitMs = 100;
constexpr int kPictureFrames = 3;
constexpr int kVideoAttempts = 3;

// The icons and the key art as textures, each made once when first drawn.
class TexturePictures final : public PictureSource {
public:
    explicit TexturePictures(platform::Renderer& renderer) : renderer_(renderer) {}

    // The tried flag is set before the attempt, so a texture that cannot be made is not retried on
    // each frame. The null returned then makes Widgets::icon declare a spacer. The texture stays
    // owned here; callers get a plain address, valid as long as this object lives.
    const void* icon(Icon which) override
    {
        const auto index = static_cast<size_t>(which);
        if (!iconTried_[index]) {
            iconTried_[index] = true;
            const std::vector<uint8_t> pixels = iconPixels(which);
            Result<platform::Texture> made = platform::Texture::fromRgba(renderer_, kIconSide, kIconSide, pixels);
            if (made) icons_[index] = std::make_unique<platform::Texture>(std::move(*made));
        }
        return icons_[index].get();
    }

    const void* background() override
    {
        if (!backgroundTried_) {
            backgroundTried_ = true;
            const std::vector<uint8_t> pixels = keyArtPixels();
            Result<platform::Texture> made =
                platform::Texture::fromRgba(renderer_, kKeyArtWidth, kKeyArtHeight, pixels);
            if (made) background_ = std::make_unique<platform::Texture>(std::move(*made));
        }
        return background_.get();
    }

private:
    platform::Renderer& renderer_;
    std::array<std::unique_ptr<platform::Texture>, kIconCount> icons_;
    std::array<bool, kIconCount> iconTried_{};
    std::unique_ptr<platform::Texture> background_;
    bool backgroundTried_ = false;
};

// SDL's video part for as long as it lives.
struct VideoPart {
    VideoPart() = default;
    VideoPart(const VideoPart&) = delete;
    VideoPart& operator=(const VideoPart&) = delete;
    ~VideoPart() { platform::quitVideo(); }
};

// A failing initVideo ends the attempts at once; only an unsuitable driver leads to another try.
// For a picture, any driver will do.
Status openVideo(bool interactive)
{
    std::string driver;
    // A display whose connection fails now and then (seen with Xvfb) sends
    // SDL to its invisible driver; a second try usually reaches it.
    for (int attempt = 0; attempt < kVideoAttempts; ++attempt) {
        if (!platform::initVideo()) {
            log::error(qm::text::cat("SDL: ", platform::lastError()));
            return Error::SdlInit;
        }
        driver = platform::videoDriver();
        if (!interactive || driverShowsWindows(driver, env::nonEmpty("SDL_VIDEODRIVER"))) return success();
        // Needed for the next initVideo to choose a driver afresh. After the last try it also
        // leaves nothing open, as no VideoPart exists yet to do so.
        platform::quitVideo();
    }
    log::error(qm::text::cat("SDL: no display to show the launcher on (video driver ", driver, ")"));
    return Error::SdlInit;
}

layout::Dimensions sizeOf(const platform::Window& window)
{
    const platform::Size size = window.size();
    return {static_cast<float>(size.width), static_cast<float>(size.height)};
}

// The command line's path replaces the one in the launcher's own copy of the settings, and the
// folder check comes last so that it sees the final path.
void fill(Launcher& launcher, const RunRequest& request, const Settings& settings)
{
    launcher.io = request.io;
    launcher.settings = settings;
    launcher.settingsFilePath = request.settingsFile ? std::string(*request.settingsFile) : "quillmoor.cfg";
    launcher.settingsDir = request.settingsFolder;
    if (request.tab != LauncherTab::Play) {
        launcher.tab = static_cast<uint8_t>(request.tab);
        launcher.settingsOpen = true;
    }
    if (!request.gamePath.empty()) Settings::setPath(launcher.settings.gamePath, request.gamePath);
    checkGameFolder(launcher);
}

Status writePicture(Launcher& launcher, platform::Window& window, platform::Renderer& renderer,
                    const std::string_view path, const std::function<void(const Launcher&)>& observe)
{
    // Controls judge by the previous layout, so one frame is not enough: a path box, for instance,
    // can shorten its text only from the second frame on.
    for (int i = 0; i < kPictureFrames; ++i) {
        launcher.now = platform::ticksMs();
        frame(launcher, sizeOf(window), 0.0f);
    }
    if (observe) observe(launcher);
    // Read without presenting first, because SDL does not promise the drawn pixels after a
    // present.
    const Result<platform::PixelRead> read = renderer.readPixels();
    if (!read) return Error::ReadPixels;
    return png::writeFile(path, png::Image{read->rgba, static_cast<uint32_t>(read->width),
                                           static_cast<uint32_t>(read->height)});
}

void loop(Launcher& launcher, platform::Window& window, platform::Renderer& renderer,
          const std::function<void(const Launcher&)>& beforeWait)
{
    layout::Dimensions size = sizeOf(window);
    while (!launcher.done) {
        launcher.pressed = false;
        if (beforeWait) beforeWait(launcher);
        float wheel = 0.0f;
        platform::Event event;
        // Without events the wait ends after 100 ms and a frame is drawn anyway, about ten a
        // second. That keeps the clock moving and lets a folder answer, which is polled for below,
        // be picked up.
        if (platform::waitEvent(event, kWaitMs)) {
            do {
                if (applyEvent(launcher, event, wheel)) size = sizeOf(window);
            } while (platform::pollEvent(event));
        }
        if (launcher.folderDialogOpen)
            if (const std::optional<std::string_view> answer = takeFolderAnswer()) takeFolder(launcher, *answer);
        launcher.now = platform::ticksMs();
        frame(launcher, size, wheel);
        (void)renderer.present();
    }
}

} // namespace

// "x11" passes whatever was requested. "dummy" passes with "Dummy" requested, but not with "x11"
// or nothing requested.
bool driverShowsWindows(std::string_view driver, std::optional<std::string_view> requested)
{
    if (driver != "offscreen" && driver != "dummy") return true;
    return requested && qm::text::equalsIgnoreCase(*requested, driver);
}

Result<Outcome> run(const RunRequest& request, Settings& settings)
{
    const bool picture = request.picture.has_value();
    QM_TRY(openVideo(!picture));
    const VideoPart video;

    Result<platform::Window> madeWindow = platform::Window::create(
        {.title = "Quillmoor", .width = kWidth, .height = kHeight, .resizable = true, .highPixelDensity = true,
         .hidden = picture});
    if (!madeWindow) return Error::SdlWindow;
    platform::Window window = std::move(*madeWindow);
    window.setMinimumSize(kMinWidth, kMinHeight);
    window.setIcon(icon::kWindowSide, icon::kWindowSide, icon::windowPixels());
    Result<platform::Renderer> madeRenderer = platform::Renderer::create(window);
    if (!madeRenderer) return Error::SdlWindow;
    platform::Renderer renderer = std::move(*madeRenderer);
    (void)renderer.setDrawBlendMode(platform::BlendMode::Blend);
    (void)renderer.setVSync(true);
    // Density 2 draws each layout unit as two pixels, and the fonts are baked at the same factor
    // to match. Values below 1, 0 included, count as 1.
    const float density = std::max(1.0f, window.pixelDensity());
    (void)renderer.setScale(density, density);

    QM_TRY_ASSIGN(const std::unique_ptr<text::FontAtlas> fonts,
                  text::FontAtlas::bakeFor(text::embeddedFaces(), density, renderer.maxTextureSide()));
    Result<platform::Texture> madeAtlas =
        platform::Texture::fromCoverage(renderer, fonts->width(), fonts->height(), fonts->coverage());
    if (!madeAtlas) return madeAtlas.error();
    platform::Texture atlas = std::move(*madeAtlas);

    {
        // These objects borrow the fonts, renderer and atlas, so the inner block ends their life
        // first. The launcher points at all of them and is made last, hence destroyed before them.
        layout::Layout ui(*fonts);
        TexturePictures pictures(renderer);
        RendererCanvas canvas(renderer, atlas);
        auto launcher = std::make_unique<Launcher>();
        launcher->window = &window;
        launcher->pictures = &pictures;
        launcher->canvas = &canvas;
        launcher->fonts = fonts.get();
        launcher->layout = &ui;
        fill(*launcher, request, settings);

        if (picture) {
            QM_TRY(writePicture(*launcher, window, renderer, *request.picture, request.beforeWait));
            return Outcome::PictureWritten;
        }
        loop(*launcher, window, renderer, request.beforeWait);
        // The loop can end while a folder dialog is still showing, and after it nothing here would
        // take the answer.
        forgetFolderDialog();
        if (launcher->closed) return Outcome::Closed;
        settings = launcher->settings;
    }
    return Outcome::Play;
}

} // namespace qm::launcher
