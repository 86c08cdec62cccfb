// The classic lookup tables are written in a few files by subject; each puts
// its kinds into the one RowTables. Shared helpers for writing rows.
#pragma once

#include "rules/reader/convert.h"
#include "rules/rows/row_tables.h"

#include <cstdint>
#include <string_view>

namespace qm::rules::classic_rows {

void putAttackRows(rows::RowTables& tables);
void putWeaponRows(rows::RowTables& tables);
void putFighterRows(rows::RowTables& tables);
void putGameRows(rows::RowTables& tables);

// Keys of built-in rows: a classic id and no name.
constexpr rows::RefKey id(uint32_t classicId) { return {{}, classicId}; }

// A constant integer sum.
constexpr rows::IntSum constant(int32_t value)
{
    rows::IntSum sum;
    sum.constant = value;
    return sum;
}

// A constant plus (or minus) the tunable `name`, `fallback` while it is absent.
constexpr rows::IntSum tuned(std::string_view name, int32_t fallback, int32_t base = 0, bool negated = false)
{
    rows::IntSum sum = constant(base);
    sum.terms[0] = {name, fallback, negated, true};
    return sum;
}

constexpr rows::IntSum lessTuned(std::string_view name, int32_t fallback) { return tuned(name, fallback, 0, true); }

} // namespace qm::rules::classic_rows
