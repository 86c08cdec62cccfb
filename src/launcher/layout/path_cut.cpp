#include "launcher/layout/path_cut.h"

namespace qm::launcher::layout {

std::string_view cutPathStart(std::string_view text, float, const TextMeasure&, const TextConfig&, std::span<char>)
{
    return text;
}

} // namespace qm::launcher::layout
