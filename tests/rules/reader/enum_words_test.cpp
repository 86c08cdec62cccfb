// The enum words rule rows write agree with the foundation's own enums,
// names and numbers, read from the foundation text the checker compiles.
#include "rules/reader/enum_words.h"
#include "rules/combat/row_grammars.h"
#include "script/traits/foundation.h"
#include "script/front/parser.h"

#include <gtest/gtest.h>

#include <map>
#include <memory_resource>
#include <string>

namespace qm {
namespace {

std::map<std::string, int32_t> foundationEnum(const Module& module, std::string_view name)
{
    std::map<std::string, int32_t> values;
    for (const EnumDecl* decl : module.decls[0].enums) {
        if (decl->name != name) continue;
        for (const EnumValue& value : decl->values) {
            EXPECT_TRUE(value.hasValue) << name << "." << value.name;
            values[std::string(value.name)] = value.value;
        }
    }
    return values;
}

std::map<std::string, int32_t> wordMap(std::span<const rows::Word> words)
{
    std::map<std::string, int32_t> values;
    for (const rows::Word& word : words) values[std::string(word.text)] = word.value;
    return values;
}

TEST(EnumWords, AgreeWithTheFoundation)
{
    std::pmr::monotonic_buffer_resource arena;
    ParseDiagnostic diagnostic;
    ParseOptions options;
    options.foundation = true;
    Result<Module*> module = parseModule(arena, foundation::longText(), foundation::kSourceName, diagnostic, options);
    ASSERT_TRUE(module) << diagnostic.message;

    const std::pair<std::string_view, std::span<const rows::Word>> enums[] = {
        {"Effect", rows::kEffectWords},
        {"WeaponKind", rows::kWeaponKindWords},
        {"Resistance", rows::kResistanceWords},
        {"AiMode", rows::kAiModeWords},
    };
    for (const auto& [name, words] : enums) {
        const std::map<std::string, int32_t> declared = foundationEnum(**module, name);
        EXPECT_FALSE(declared.empty()) << name;
        EXPECT_EQ(wordMap(words), declared) << name;
    }
    // Resist rows read the foundation's words and their own aliases into flag Resistance - 1.
    for (const auto& [word, value] : foundationEnum(**module, "Resistance"))
        EXPECT_EQ(rows::resistanceIndex(word) + 1, value) << word;
}

} // namespace
} // namespace qm
