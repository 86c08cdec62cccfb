#include "support/sample_game.h"

#include "fixtures/sample_game.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace qm::testing {

namespace {

// The folder the test run wrote the sample game into before any test program
// started (ctest's sample_game setup, named by QM_SAMPLE_GAME), else one this
// process writes at its first call. A program run alone still has its own.
Result<std::string> sampleGameSource()
{
    static std::unique_ptr<TempDir> written;
    if (written != nullptr) return written->path();
    const char* shared = std::getenv("QM_SAMPLE_GAME");
    std::error_code error;
    if (shared != nullptr && *shared != '\0' && std::filesystem::is_directory(shared, error)) return std::string(shared);
    auto fresh = std::make_unique<TempDir>();
    QM_TRY(fixtures::writeSampleGame(fresh->path()));
    written = std::move(fresh);
    return written->path();
}

} // namespace

Status copySampleGame(std::string_view folder)
{
    const Result<std::string> source = sampleGameSource();
    if (!source) return source.error();
    std::error_code error;
    std::filesystem::create_directories(std::string(folder), error);
    if (!error)
        std::filesystem::copy(*source, std::string(folder), std::filesystem::copy_options::recursive, error);
    if (error) return Error::InputOutput;
    return success();
}

} // namespace qm::testing
