// qm-fixtures: writes the synthetic sample game or the fuzz seed corpus.
//   qm-fixtures sample-game DIR
//   qm-fixtures fuzz-seeds DIR
//   qm-fixtures large-game DIR
//   qm-fixtures sample-game-without-sprites DIR
//   qm-fixtures bomb-game DIR
#include "fixtures/large_game.h"
#include "fixtures/sample_game.h"

#include <cstdio>
#include <string>
#include <string_view>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qm-fixtures sample-game|fuzz-seeds|large-game|sample-game-without-sprites|bomb-game DIR\n");
        return 2;
    }
    const std::string_view what = argv[1];
    qm::Status status = qm::Error::BadArgs;
    if (what == "sample-game") status = qm::fixtures::writeSampleGame(argv[2]);
    if (what == "fuzz-seeds") status = qm::fixtures::writeFuzzSeeds(argv[2]);
    if (what == "large-game") status = qm::fixtures::writeLargeGame(argv[2]);
    if (what == "bomb-game") status = qm::fixtures::writeBombGame(argv[2]);
    if (what == "sample-game-without-sprites") status = qm::fixtures::writeSampleGameWithoutSprites(argv[2]);
    if (!status) {
        std::fprintf(stderr, "qm-fixtures: %s: %s\n", argv[1], std::string(qm::errorName(status.error())).c_str());
        return 1;
    }
    return 0;
}
