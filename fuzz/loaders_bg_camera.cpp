// The background camera file reader on arbitrary text: it never fails, and
// gives the depth fit or the camera, never both.
#include "loaders/levels/bg_camera.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const qm::CameraFile file =
        qm::levelFiles::parseCameraFile(std::string_view(reinterpret_cast<const char*>(data), size));
    if (file.depthFit && file.camera) std::abort();
    if (file.camera && !(file.camera->tl > 0)) std::abort();
    return 0;
}
