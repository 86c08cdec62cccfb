// The save text reader on arbitrary bytes: it never crashes, and what it
// accepts prints as a text that reads back and prints to the same bytes.
// The whole check a load makes before it touches the game (names, the
// current level's record, the carried items) runs over the same bytes and
// agrees with the reader on every refusal.
#include "saves/load_checks.h"
#include "saves/save_text.h"

#include <cstdlib>
#include <memory_resource>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qm::saves::SaveReadFailure failure;
    const qm::Result<qm::LevelSnapshot> snapshot =
        qm::saves::readSnapshot(text, *std::pmr::new_delete_resource(), "hero", &failure);
    qm::saves::LoadRefusal refusal;
    const qm::Result<qm::LevelSnapshot> checked =
        qm::saves::checkSaveText(text, *std::pmr::new_delete_resource(), "hero", &refusal);
    if (!snapshot) {
        if (failure.error == qm::Error::None || failure.line == 0) std::abort();
        if (checked || refusal.error != failure.error || refusal.line != failure.line) std::abort();
        return 0;
    }
    if (checked) {
        if (checked->currentLevel() == nullptr) std::abort();
    } else if (refusal.error == qm::Error::None || refusal.line != 0) {
        std::abort();
    }
    const qm::Result<std::string> printed = qm::saves::saveText(*snapshot);
    if (!printed) {
        // Only a value nested past the limit is refused, and the reader never makes one.
        std::abort();
    }
    const qm::Result<qm::LevelSnapshot> again = qm::saves::readSnapshot(*printed, *std::pmr::new_delete_resource());
    if (!again) std::abort();
    const qm::Result<std::string> reprinted = qm::saves::saveText(*again);
    if (!reprinted || *reprinted != *printed) std::abort();
    return 0;
}
