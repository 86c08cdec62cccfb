/*
 * Searches the table when the kept entry does not serve, and stores the answer for the next read.
 */
#include "rules/tunables/kept_read.h"

namespace qm::tunables {

std::optional<Value> KeptRead::findAgain(Lookup& table, std::string_view name)
{
    const uint64_t revision = table.revision();
    table.noteUsed(name);
    const std::optional<Value> value = table.find(name);
    // A miss is kept too; revision 0 or a name too long for `name_` keeps nothing.
    if (revision != 0 && name_.set(name)) {
        revision_ = revision;
        value_ = value;
    } else {
        revision_ = 0;
    }
    return value;
}

} // namespace qm::tunables
