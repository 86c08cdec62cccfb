// The --input script on arbitrary bytes, replayed against a host that records
// nothing: it never crashes, and a script that ends stays ended.
#include "app/loop/input_script.h"
#include "platform/log.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class QuietHost final : public qm::app::ScriptHost {
public:
    bool scriptletRunning() override { return (++passes_ & 3) == 1; }
    bool dismissExperienceWindow() override { return (++passes_ & 7) == 0; }
    qm::platform::FPoint margins() override { return {80.0f, 0.0f}; }
    qm::platform::FPoint logicalToWindow(qm::platform::FPoint logical) override
    {
        return {logical.x * 1.5f, logical.y * 1.5f};
    }
    uint32_t keyFromName(std::string_view name) override { return static_cast<uint32_t>(name.size()); }
    void pushEvent(const qm::app::ScriptEvent&) override {}
    void runConsoleLine(std::string_view) override {}
    void requestWindowShot(std::string_view) override {}
    void startRecording(std::string_view) override {}
    void stopRecording() override {}

private:
    uint32_t passes_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qm::log::setLevel(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::app::InputScript script(std::string(reinterpret_cast<const char*>(data), size));
    QuietHost host;
    // A "w" can ask for billions of frames: the replay is cut off after a
    // bound that still lets every short wait and the scriptlet wait run out.
    const size_t passes = 4 * size + 2 * qm::app::kScriptletWaitPasses;
    for (size_t pass = 0; pass < passes; ++pass) {
        if (script.runPass(host) == qm::app::ScriptStep::End) {
            if (script.active()) std::abort();
            if (script.runPass(host) != qm::app::ScriptStep::Continue) std::abort();
            break;
        }
        (void)script.takeFrameShot();
    }
    return 0;
}
