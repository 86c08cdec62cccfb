// The World of a fuzzed classic level: the input is the level's class text
// ("L.lev"), a NUL, the variables file that every object of the level reads,
// a NUL, and the party's carry record, one item a line:
//   o <name> <class path> <kind> <hero flag> <hero byte> <removed> [g]
//                                          a carried object; "g" gives it the
//                                          level's class text as its generated source
//   v <name> <value>                       a saved variable of the last object
//   c <component> <name> <value>           a saved component value of the last object
//   w <id> <skill> <third>                 a weapon skill of the last object
//   s <subscriber> <event> <method>        a carried subscription
// A value is "[" repeated for nested lists around one item, the item being
// "@<reference>" (a saved object reference), a decimal int, or a text.
// Creation may fail with any error but never crashes, leaks or reads out of
// bounds, and a World made is destroyed whole.
#include "core/objects/party_carry.h"
#include "core/objects/saved_values.h"
#include "core/world/world.h"
#include "core/creation/world_create.h"
#include "core/creation/world_host.h"
#include "fixtures/classic_writer.h"
#include "fixtures/memory_game_data.h"
#include "level/sim/world_layers.h"
#include "platform/log.h"
#include "rules/lookups/rules_state.h"

#include <charconv>
#include <cstdint>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace qm;

// Past the save format's 64 levels, so that the cap is reached.
constexpr uint32_t kMaxBrackets = 80;

std::vector<std::string_view> words(std::string_view line, size_t most)
{
    std::vector<std::string_view> out;
    while (!line.empty() && out.size() < most) {
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        line.remove_prefix(start);
        // The last word takes the rest of the line.
        const size_t end = out.size() + 1 == most ? line.size() : std::min(line.find(' '), line.size());
        out.push_back(line.substr(0, end));
        line.remove_prefix(end);
    }
    return out;
}

int32_t number(std::string_view text)
{
    int32_t value = 0;
    (void)std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::optional<Value> savedValue(std::pmr::memory_resource& arena, std::string_view text)
{
    uint32_t depth = 0;
    while (!text.empty() && text.front() == '[' && depth < kMaxBrackets) {
        text.remove_prefix(1);
        ++depth;
    }
    while (!text.empty() && text.back() == ']') text.remove_suffix(1);
    Value value;
    int32_t parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (!text.empty() && text.front() == '@') {
        const Result<Value> reference = world::savedReference(arena, text.substr(1));
        if (!reference) return std::nullopt;
        value = *reference;
    } else if (error == std::errc() && end == text.data() + text.size() && !text.empty()) {
        value = Value::ofInt(parsed);
    } else {
        auto* copy = static_cast<char*>(arena.allocate(text.size() + 1, 1));
        std::copy(text.begin(), text.end(), copy);
        value = Value::ofString(std::string_view(copy, text.size()));
    }
    for (uint32_t i = 0; i < depth; ++i) {
        auto* item = static_cast<Value*>(arena.allocate(sizeof(Value), alignof(Value)));
        *item = value;
        value = Value::ofList(item, 1);
    }
    return value;
}

void readCarry(std::pmr::memory_resource& arena, std::string_view text, std::string_view levelText, PartyCarry& carry)
{
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty()) continue;
        CarriedObject* last = carry.objects.empty() ? nullptr : &carry.objects.back();
        const char tag = line.front();
        if (tag == 'o') {
            const std::vector<std::string_view> w = words(line.substr(1), 7);
            CarriedObject object;
            object.name = w.size() > 0 ? w[0] : "";
            object.classPath = w.size() > 1 ? w[1] : "";
            object.className = object.classPath;
            object.kind = static_cast<HostKind>(w.size() > 2 ? number(w[2]) & 0x0F : 5);
            object.heroFlag = w.size() > 3 ? static_cast<uint8_t>(number(w[3])) : 1;
            object.heroFlagSet = w.size() > 4 ? static_cast<uint8_t>(number(w[4])) : 0;
            object.removed = w.size() > 5 ? static_cast<uint8_t>(number(w[5])) : 0;
            if (w.size() > 6 && w[6] == "g") object.generatedSource = levelText;
            carry.objects.push_back(std::move(object));
        } else if (tag == 'v' && last) {
            const std::vector<std::string_view> w = words(line.substr(1), 2);
            if (w.size() < 2) continue;
            if (const std::optional<Value> value = savedValue(arena, w[1]))
                last->variables.push_back({std::string(w[0]), *value});
        } else if (tag == 'c' && last) {
            const std::vector<std::string_view> w = words(line.substr(1), 3);
            if (w.size() < 3) continue;
            if (const std::optional<Value> value = savedValue(arena, w[2]))
                last->components.push_back({std::string(w[0]), {{std::string(w[1]), *value}}});
        } else if (tag == 'w' && last) {
            const std::vector<std::string_view> w = words(line.substr(1), 3);
            if (w.size() < 3) continue;
            last->weaponSkills.push_back({number(w[0]), number(w[1]), number(w[2])});
        } else if (tag == 's') {
            const std::vector<std::string_view> w = words(line.substr(1), 3);
            if (w.size() < 3) continue;
            carry.subscriptions.push_back({std::string(w[0]), std::string(w[1]), std::string(w[2])});
        }
    }
}

std::string_view section(std::string_view& input)
{
    const size_t split = std::min(input.find('\0'), input.size());
    const std::string_view out = input.substr(0, split);
    input.remove_prefix(std::min(split + 1, input.size()));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    log::setLevel(0);
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view levelText = section(input);
    const std::string_view varsText = section(input);
    const std::string_view carryText = section(input);

    fixtures::MemoryLevel level;
    level.entries = {"L.lev"};
    level.scripts.emplace("L.lev", levelText);
    for (const fixtures::ClassScript& base : fixtures::baseClassScripts()) level.scripts.emplace(base.name, base.text);
    level.scripts.emplace("hero.hro", "#inherit fighter\r\nint gold;\r\nobject friend;\r\n");
    level.scripts.emplace("pack.itm", "#inherit item\r\nstring holder;\r\n");
    level.variables.emplace("L", varsText);
    level.variables.emplace("hero", varsText);

    std::pmr::monotonic_buffer_resource arena;
    PartyCarry carry;
    carry.levelName = "before";
    readCarry(arena, carryText, levelText, carry);

    rules::RulesState rules;
    fixtures::MemoryBuilder builder(level);
    WorldMaker maker;
    maker.rules = &rules;
    maker.builder = &builder;
    maker.layers = level::worldLayers();
    WorldOptions options;
    options.carry = carry.objects.empty() && carry.subscriptions.empty() ? nullptr : &carry;
    options.selectedHero = "hero";
    const Result<World*> made = world::create(maker, "L", options);
    if (made) world::destroy(*made);
    return 0;
}
