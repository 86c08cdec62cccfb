// Shared by the effect-row tests: every effect part printed as one line of
// text, the hit list of a FighterFx row read from a short text, and tables
// of part items given as changes to a kind's default text.
#pragma once

#include "rules_harness.h"

#include "rules/rows/effect_parts.h"

#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace qm::testing {

inline std::string num(float value) { return number(value); }

inline std::string adjustText(const tunables::Adjust& value)
{
    // A value with neither name nor terms is a plain number and prints as one, "4"; otherwise the
    // name and fallback show, "adj(up:4)". The terms themselves are not printed, so a test through
    // this text cannot tell two sets of terms apart.
    if (value.name.empty() && value.termCount == 0) return num(value.fallback);
    return "adj(" + std::string(value.name) + ":" + num(value.fallback) + ")";
}

inline std::string colourText(const tunables::ColorAdjust& value)
{
    return std::string(value.name) + ":" + std::to_string(value.fallback.red) + "," +
           std::to_string(value.fallback.green) + "," + std::to_string(value.fallback.blue);
}

inline std::string placementText(const rows::Placement& at)
{
    // One overload for each form a placement can take. std::visit needs a match for every
    // alternative of the variant, so a new form without an overload here stops the build.
    struct Print {
        std::string operator()(const rows::AdjustVec3& v) const
        {
            // lightText cuts the four letters of "self" off this text, so a change to the word
            // must be made there too.
            return "self(" + adjustText(v.x) + "," + adjustText(v.y) + "," + adjustText(v.z) + ")";
        }
        std::string operator()(const rows::TowardSpec& t) const
        {
            return "toward(" + adjustText(t.r) + "," + adjustText(t.up) + ")";
        }
        std::string operator()(const rows::TargetLift& t) const { return "target(" + num(t.lift) + ")"; }
        std::string operator()(const rows::EachHitLift& t) const { return "each_hit(" + num(t.lift) + ")"; }
        std::string operator()(const rows::SkySpec& s) const
        {
            return "sky(" + adjustText(s.h) + "," + adjustText(s.dist) + ")";
        }
        std::string operator()(const rows::ChainSpec& c) const
        {
            // The order is lift, n, delay: chain(n = 2) prints as "chain(0,2,0)".
            return "chain(" + num(c.lift) + "," + std::to_string(c.n) + "," + std::to_string(c.delay) + ")";
        }
    };
    return std::visit(Print{}, at.value);
}

template <class Value, class Print>
std::string optionalText(const std::optional<Value>& value, Print print)
{
    // The dash keeps an unset value apart from one set to 0, and print runs only when there is a
    // value.
    return value ? print(*value) : std::string("-");
}

inline std::string channelText(const rows::MaterialChannel& c)
{
    // Six values are printed, and a seventh only when killBelow is set, so the length of the list
    // shows whether the channel has that limit.
    return "{" + num(c.v) + "," + num(c.rate) + "," + num(c.min) + "," + num(c.max) + "," + num(c.wrap) + "," +
           std::to_string(c.flipAt) + (c.killBelow ? "," + num(*c.killBelow) : "") + "}";
}

inline std::string beamText(const rows::BeamPart& beam)
{
    const rows::BeamLook& b = beam.b;
    std::string look = std::string(b.effect) + " links=" + std::string(b.link) + "," + std::string(b.link2) +
                       " m=" + std::string(b.material) + " ends=" + vec(b.from) + vec(b.to) + " size=" + num(b.size) +
                       " left=" + std::to_string(b.left) + " div=" + std::to_string(b.div) + " ticks=" +
                       std::to_string(b.ticks) + " chains=";
    // A comma follows each chain, the last too, and the next piece starts with a blank. The
    // default text of the beam table relies on that ", " before "delay".
    for (const rows::BeamLookChain& chain : b.chains)
        look += num(chain.start) + "/" + num(chain.step) + "/" + std::to_string(chain.n) + ",";
    look += " delay=" + std::to_string(b.delay) + " dir=" + vec(b.dir) + " turn=" + num(b.turn) +
            " kind=" + std::to_string(int(b.kind)) + " object=" + std::to_string(b.object);
    // The part's own chains are kept apart from the look's: their start is adjustable, so it can
    // print as "adj(s:1)/2/3", and their number varies, hence the brackets around them.
    std::string chains;
    for (const rows::BeamChain& chain : beam.chains)
        chains += adjustText(chain.start) + "/" + num(chain.step) + "/" + std::to_string(chain.n) + ",";
    // The look goes first, inside b(...), and the part's fields follow. Both print size= and
    // ticks=, and a table's change takes the first match, so this order decides which of the two a
    // short old text reaches.
    return "b(" + look + ") from=" + optionalText(beam.from, placementText) +
           " to=" + optionalText(beam.to, placementText) + " chains=[" + chains + "] lift=" + num(beam.lift) +
           " size=" + optionalText(beam.size, adjustText) + " ticks=" + optionalText(beam.ticks, sumText) +
           (beam.actor ? " actor" : "");
}

inline std::string lightText(const rows::LightPart& light)
{
    // The position is wrapped in a Placement to reuse placementText, then substr(4) drops "self":
    // "self(0,0,10)" becomes "(0,0,10)".
    return "at=" + placementText(rows::Placement{light.at}).substr(4) + " rgb=" + colourText(light.rgb) +
           " color=" + optionalText(light.color, [](rows::Vec3 v) { return vec(v); }) +
           " toward=" + optionalText(light.toward, placementText) + " ahead=" + num(light.ahead) +
           " range=" + num(light.range) + (light.rangeAs ? " range_as" : "") + " ticks=" + std::to_string(light.ticks);
}

inline std::string bitmapText(const rows::BitmapPart& bitmap)
{
    const rows::BitmapLook& b = bitmap.b;
    // "down" is printed inside the look's brackets and only when set, so the default text ends the
    // look with "frames=20)".
    return "b(" + std::string(b.effect) + " m=" + std::string(b.material) + " pos=" + vec(b.pos) +
           " size=" + num(b.size) + " step=" + num(b.step) + " acc=" + num(b.acc) + " alpha=" + num(b.alpha) +
           " rgb=" + vec(b.rgb) + " delay=" + std::to_string(b.delay) + " flash=" + num(b.flashRate) +
           " frames=" + std::to_string(b.frames) + (b.flashDown ? " down" : "") + ") lift=" + num(bitmap.lift) +
           " size=" + optionalText(bitmap.size, adjustText) + " rgb=" + optionalText(bitmap.rgb, colourText) +
           " at=" + std::to_string(int(bitmap.at));
}

inline std::string attachText(const rows::AttachPart& attach)
{
    struct Print {
        std::string operator()(const rows::RotationMatrix& m) const
        {
            std::string out;
            // The comma is chosen before the number is added, so the first number gets none: nine
            // values give eight commas.
            for (const float value : m) out += (out.empty() ? "" : ",") + num(value);
            return "(" + out + ")";
        }
        std::string operator()(const rows::Vec3& v) const { return vec(v); }
        std::string operator()(const rows::Vec2& v) const { return vec(v); }
    };
    // The kind number stands before the values because the brackets alone do not name the form:
    // "1(0,1,0)" is an xyz rotation, "0(...)" a matrix.
    return "e=" + std::string(attach.effect) + " link=" + std::string(attach.link) + " offset=" + vec(attach.offset) +
           " rot=" + std::to_string(int(attach.rot.kind())) + std::visit(Print{}, attach.rot.value) +
           " scale=" + num(attach.scale) + " ticks=" + sumText(attach.ticks);
}

inline std::string ribbonText(const rows::RibbonPart& ribbon)
{
    const rows::RibbonLook& l = ribbon.look;
    return placementText(ribbon.from) + " " + placementText(ribbon.to) + " look(" + std::string(l.effect) +
           " m=" + std::string(l.material) + " step=" + num(l.step) + " points=" + std::to_string(l.maxPoints) +
           " life=" + std::to_string(l.life) + " jitter=" + std::to_string(l.jitter[0]) + "," +
           std::to_string(l.jitter[1]) + "," + std::to_string(l.jitter[2]) + " width=" + num(l.width) +
           " taper=" + std::to_string(l.taperN) + "/" + num(l.taper) + " uv=" + num(l.uvStep) +
           ") delay=" + std::to_string(ribbon.delay);
}

inline std::string emitterLookText(const rows::EmitterLook& l)
{
    return "(" + std::string(l.sprite) + " frames=" + std::to_string(l.frames) + " size=" + channelText(l.size) +
           " rgb=" + channelText(l.rgb[0]) + channelText(l.rgb[1]) + channelText(l.rgb[2]) +
           " alpha=" + channelText(l.alpha) + (l.add ? " add" : "") + ")";
}

inline std::string emitterText(const rows::EmitterPart& e)
{
    // look and material are both printed, whichever is in use: an emitter without a look shows
    // "look=-" and still gives its material after "m=".
    return placementText(e.at) + " aim=" + placementText(e.aim) + " ahead=" + adjustText(e.ahead) +
           " speed=" + adjustText(e.speed) + " timer=" + adjustText(e.timer) + " max=" + adjustText(e.max) +
           " life=" + adjustText(e.life) + " links=" + std::string(e.link) + "," + std::string(e.link2) +
           " rot=" + num(e.rot) + (e.holdsAttack ? " holds" : "") + " delay=" + std::to_string(e.delay) +
           " spread=" + num(e.spread) + " gravity=" + num(e.gravity) + " drag=" + num(e.drag) +
           " look=" + optionalText(e.look, emitterLookText) + " m=" + std::string(e.material);
}

inline std::string partText(const rows::EffectPart& part)
{
    // Indexed by part.kind, so the words must stay in the order of that enum, and a new kind needs
    // its word added at the matching place.
    constexpr std::string_view kWords[] = {"attach", "bitmap", "explosion", "light", "beam",  "sound",
                                           "shake",  "emitter", "ribbon",   "mesh",  "cloud", "code"};
    std::string out(kWords[static_cast<size_t>(part.kind)]);
    // The word came from the kind, but what follows is chosen by the type the payload holds. A
    // variant holds one type at a time, so at most one of these tests adds text, and a payload
    // type without a test prints the bare word.
    if (const auto* value = std::get_if<tunables::Adjust>(&part.payload)) out += " " + adjustText(*value);
    if (const auto* sum = std::get_if<rows::IntSum>(&part.payload)) out += " " + sumText(*sum);
    if (const auto* code = std::get_if<rows::EffectCode>(&part.payload)) out += " " + std::to_string(int(*code));
    if (const auto* cloud = std::get_if<rows::CloudPart>(&part.payload)) {
        const rows::CloudLook& c = cloud->c;
        out += " " + placementText(cloud->at) + " e=" + std::string(c.effect) + " m=" + std::string(c.material) +
               " pos=" + vec(c.pos) + " size=" + num(c.size) + " fade=" + std::to_string(c.fadeIn) + "/" +
               std::to_string(c.fadeOut) + " ticks=" + std::to_string(c.ticks) + "/" + std::to_string(c.fading) +
               " draws=" + std::to_string(cloud->randDraws);
    }
    if (const auto* mesh = std::get_if<rows::MeshPart>(&part.payload)) {
        const rows::MeshLook& s = mesh->s;
        out += " " + placementText(mesh->at) + " " + std::string(s.mesh) + " m=" + std::string(s.material) +
               " pos=" + vec(s.pos) + " scale=" + num(s.scale) + " spin=" + channelText(s.spin) +
               " alpha=" + channelText(s.alpha) + " left=" + std::to_string(s.left) + " delay=" +
               std::to_string(s.delay) + " ticks=" + std::to_string(s.ticks) + (s.done ? " done" : "");
    }
    if (const auto* beam = std::get_if<rows::BeamPart>(&part.payload)) out += " " + beamText(*beam);
    if (const auto* light = std::get_if<rows::LightPart>(&part.payload)) out += " " + lightText(*light);
    if (const auto* bitmap = std::get_if<rows::BitmapPart>(&part.payload)) out += " " + bitmapText(*bitmap);
    if (const auto* attach = std::get_if<rows::AttachPart>(&part.payload)) out += " " + attachText(*attach);
    if (const auto* ribbon = std::get_if<rows::RibbonPart>(&part.payload)) out += " " + ribbonText(*ribbon);
    if (const auto* emitter = std::get_if<rows::EmitterPart>(&part.payload)) out += " " + emitterText(*emitter);
    if (const auto* sound = std::get_if<rows::SoundPart>(&part.payload))
        out += " " + std::string(sound->name) + " ticks=" + std::to_string(sound->ticks);
    return out;
}

inline std::string partsText(rows::EffectParts parts)
{
    std::string out = "[";
    // out starts as "[", so a size above 1 means a part is already written and "; " is due. An
    // empty list gives "[]".
    for (const rows::EffectPart& part : parts) out += (out.size() > 1 ? "; " : "") + partText(part);
    return out + "]";
}

// The hit list of one FighterFx row, or the refusal.
inline std::string hitOf(std::string_view list)
{
    // The list is pasted in as written, so the caller supplies the square brackets. The row's
    // other field is fixed, which leaves the hit list as the one thing that can differ between
    // cases.
    const std::string source = "FighterFx(fighter = 1, hit = " + std::string(list) + ")";
    return storedText<rows::FighterFxRow>(source, [](const rows::FighterFxRow& row) { return partsText(row.hit); });
}

// Here expect is the whole text that hitOf returns, while a PartCase gives only the difference
// from a default.
struct ListCase {
    std::string_view list;
    std::string_view expect;
};

inline void expectHits(std::span<const ListCase> cases)
{
    for (const ListCase& c : cases) EXPECT_EQ(hitOf(c.list), c.expect) << c.list;
}

// One item of a part kind's table and what it gives: "e<code>" when refused,
// else the kind's default text with each "old>new" change (changes parted
// by " | ") made in turn; an empty change is the defaults.
struct PartCase {
    // Written without list brackets, since expectParts adds them; it may hold "..." more than
    // once.
    std::string_view item;
    std::string_view change;
};

inline std::string expectedPart(std::string_view defaults, std::string_view change)
{
    // Only an "e" followed by a digit is a refusal. A change may itself begin with "e", as "e=
    // link=hand..." does in the attach table, and its "=" keeps it out of this branch. "e2"
    // becomes "e2:", the text of a refusal with no row stored.
    if (change.size() > 1 && change[0] == 'e' && change[1] >= '0' && change[1] <= '9') return std::string(change) + ":";
    std::string out(defaults);
    // Changes build on each other: each one searches the text as the earlier ones left it.
    while (!change.empty()) {
        const size_t end = change.find(" | ");
        const std::string_view one = change.substr(0, end);
        // The last change has no separator and must be handled apart: npos + 3 would wrap round to
        // 2 and the loop would go on with the same text less two characters. Otherwise 3 skips the
        // " | ".
        change = end == std::string_view::npos ? std::string_view{} : change.substr(end + 3);
        // The first ">" is the arrow, so the old text cannot contain one, though the new text can.
        const size_t arrow = one.find('>');
        const std::string_view from = one.substr(0, arrow);
        // Only the first match is replaced, so the old text has to be long enough to be found
        // first at the place meant.
        const size_t at = out.find(from);
        // A change with no arrow or with old text that is not there returns this message instead
        // of a row. It cannot equal a real result, so the case fails and names the change at
        // fault.
        if (arrow == std::string_view::npos || at == std::string::npos) return "no '" + std::string(one) + "' in defaults";
        out.replace(at, from.size(), one.substr(arrow + 1));
    }
    // Adds the same frame a stored row gets: the list brackets of partsText, with "ok: " before
    // and ";" after.
    return "ok: [" + out + "];";
}

// Each "..." of an item stands for `fill`, the kind's smallest valid fields.
inline void expectParts(std::string_view defaults, std::string_view fill, std::span<const PartCase> cases)
{
    for (const PartCase& c : cases) {
        std::string item(c.item);
        // The search resumes behind the text just put in, so a fill that held "..." itself would
        // not be expanded again and loop for ever. Going on to the end matters for items such as
        // "b = B(..., div = 7), b = B(...)", which use the fill twice.
        for (size_t at = item.find("..."); at != std::string::npos; at = item.find("...", at + fill.size()))
            item.replace(at, 3, fill);
        // The item is tested as a list of one, and a failure shows it with the fill already in
        // place, so it can be read as the parser saw it.
        EXPECT_EQ(hitOf("[" + item + "]"), expectedPart(defaults, c.change)) << item;
    }
}

} // namespace qm::testing
