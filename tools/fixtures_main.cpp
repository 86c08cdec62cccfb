// qm-fixtures: writes the synthetic sample game or the fuzz seed corpus.
//   qm-fixtures sample-game DIR
//   qm-fixtures fuzz-seeds DIR
#include "fixtures/sample_game.h"

#include <cstdio>
#include <string>
#include <string_view>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qm-fixtures sample-game|fuzz-seeds DIR\n");
        return 2;
    }
    const std::string_view what = argv[1];
    qm::Status status = qm::Error::BadArgs;
    if (what == "sample-game") status = qm::fixtures::writeSampleGame(argv[2]);
    if (what == "fuzz-seeds") status = qm::fixtures::writeFuzzSeeds(argv[2]);
    if (!status) {
        std::fprintf(stderr, "qm-fixtures: %s: %s\n", argv[1], std::string(qm::errorName(status.error())).c_str());
        return 1;
    }
    return 0;
}
