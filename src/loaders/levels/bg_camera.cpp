#include "loaders/levels/bg_camera.h"

#include "loaders/texts/level_files_text.h"

namespace qm::levelFiles {
namespace {

struct KeyValue {
    std::string_view key;
    float value = 0;
};

// Lines split at LF without trimming; fields cut at blanks, tabs and carriage
// returns; only lines whose second field is a number count.
template <class Visit>
void forEachSetting(std::string_view text, Visit&& visit)
{
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        std::string_view fields[2];
        size_t count = 0;
        levelText::forEachField(line, " \t\r", [&](std::string_view field) {
            fields[count++] = field;
            return count < 2;
        });
        if (count == 2) {
            if (const std::optional<float> value = levelText::parseDecimalFloat(fields[1])) {
                if (!visit(KeyValue{fields[0], *value})) return;
            }
        }
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
}

} // namespace

CameraFile parseCameraFile(std::string_view text)
{
    DepthFit fit;
    bool sawLens = false;
    forEachSetting(text, [&](const KeyValue& setting) {
        if (setting.key == "gscale") fit.gscale = setting.value;
        else if (setting.key == "g0") fit.g0 = setting.value;
        else if (setting.key == "g1") fit.g1 = setting.value;
        else if (setting.key == "tl") sawLens = true;
        return !sawLens;
    });
    CameraFile out;
    if (!sawLens) {
        out.depthFit = fit;
        return out;
    }
    // The camera's keys are read again from the first line: a lens line ends
    // the depth settings, not the camera's.
    BackgroundCamera camera;
    forEachSetting(text, [&](const KeyValue& setting) {
        float* field = setting.key == "vx"   ? &camera.vx
                       : setting.key == "vy" ? &camera.vy
                       : setting.key == "vz" ? &camera.vz
                       : setting.key == "tx" ? &camera.tx
                       : setting.key == "ty" ? &camera.ty
                       : setting.key == "tz" ? &camera.tz
                       : setting.key == "tl" ? &camera.tl
                                             : nullptr;
        if (field != nullptr) *field = setting.value;
        return true;
    });
    if (camera.tl > 0) out.camera = camera;
    return out;
}

} // namespace qm::levelFiles
