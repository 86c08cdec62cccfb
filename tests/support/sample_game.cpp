#include "support/sample_game.h"

#include "fixtures/sample_game.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <memory>
#include <string>

namespace qm::testing {

Status copySampleGame(std::string_view folder)
{
    static std::unique_ptr<TempDir> written;
    if (written == nullptr) {
        auto fresh = std::make_unique<TempDir>();
        QM_TRY(fixtures::writeSampleGame(fresh->path()));
        written = std::move(fresh);
    }
    std::error_code error;
    std::filesystem::create_directories(std::string(folder), error);
    if (!error)
        std::filesystem::copy(written->path(), std::string(folder), std::filesystem::copy_options::recursive, error);
    if (error) return Error::InputOutput;
    return success();
}

} // namespace qm::testing
