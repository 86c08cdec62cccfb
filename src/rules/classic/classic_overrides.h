// The classic rules with the owner's rows over them. Values the built-in
// classic rows cannot know (the placeholders: names and numbers of the
// classic game's own data) are supplied by whoever owns the installed game,
// as rule rows in the engine's own syntax. Each row is read over a copy of
// the built-in row of its key, exactly as a project's later row lies over an
// earlier one; a row of a new key is added. Only rule-row calls are read:
// data blocks are refused with a warning.
//
// The copy is made once at start-up and put in force with
// `setClassicTables(&overrides.tables())` and
// `setClassicRecord(&overrides.record())` (rules_state.h); it must outlive
// every use of the classic rules. Effect rows are expanded by their templates
// as a project's are.
#pragma once

#include "platform/result.h"
#include "rules/rows/row_tables.h"

#include <memory>
#include <memory_resource>
#include <string_view>

namespace qm::rules {

class ClassicOverrides {
public:
    // Reads `text` (named `sourceName` in messages) over copies of `tables`
    // and `record`, which it does not keep. A text that does not parse
    // warns "rules <source>:<line>: <message>" and changes nothing; a row
    // that is refused warns "rules <source>:<line>: <Kind>: <reason>" and
    // leaves the built-in row as it was. Errors: OutOfMemory.
    static Result<std::unique_ptr<ClassicOverrides>> read(std::string_view sourceName, std::string_view text,
                                                          const rows::RowTables& tables,
                                                          const rows::RulesRecord& record);

    const rows::RowTables& tables() const { return tables_; }
    const rows::RulesRecord& record() const { return record_; }

private:
    ClassicOverrides() = default;

    // Holds the parsed text and every row; the tables point into it.
    std::pmr::monotonic_buffer_resource arena_;
    rows::RowTables tables_;
    rows::RulesRecord record_;
};

} // namespace qm::rules
