// The twelve part kinds, one table a kind: the smallest valid item with
// every default, each field written, and each refusal once.
// An item's "..." stands for the kind's smallest valid fields; a case gives
// the refusal or what differs from the defaults.
#include "rules/effect_part_text.h"

namespace qm {
namespace {

using testing::PartCase;
using testing::expectParts;
using testing::expectHits;
using ListCase = testing::ListCase;

// explosion takes one unnamed number or the pair adj and d, directly or inside a wrapping E(...).
// With no argument it is refused like an incomplete pair, e2, where shake() gives e10.
TEST(EffectPartKinds, Explosion)
{
    // These rows are whole part lists, so the expected text keeps the brackets, and a refusal is
    // the code with its colon and nothing after it. Explosion and SHAKE show that part names
    // ignore case.
    const ListCase cases[] = {
        {"[explosion(2.5)]", "ok: [explosion 2.5];"},
        {"[explosion(-3)]", "ok: [explosion -3];"},
        {R"([explosion(adj = "x", d = 1)])", "ok: [explosion adj(x:1)];"},
        {R"([explosion(E(adj = "x", d = 1))])", "ok: [explosion adj(x:1)];"},
        {"[Explosion(1), SHAKE(2)]", "ok: [explosion 1; shake 2];"},
        {"[explosion()]", "e2:"},
        {R"([explosion(adj = "x")])", "e2:"},
        {R"([explosion("a")])", "e13:"},
        {R"([explosion(adj = "x", d = 1, glow = 2)])", "e1:"},
        {"[explosion(1, 2)]", "e0:"},
    };
    expectHits(cases);
}

TEST(EffectPartKinds, Shake)
{
    // shake wants exactly one unnamed argument; none, two or a named one give e10. An adjustment
    // is kept beside its base, not added: 10 + adjust("s", 2) prints 10+s:2. A string here gives
    // e20, not the e13 of plain number fields.
    const ListCase cases[] = {
        {"[shake(30)]", "ok: [shake 30];"},
        {R"([shake(10 + adjust("s", 2))])", "ok: [shake 10+s:2];"},
        {"[shake()]", "e10:"},
        {"[shake(1, 2)]", "e10:"},
        {"[shake(n = 1)]", "e10:"},
        {R"([shake("a")])", "e20:"},
    };
    expectHits(cases);
}

TEST(EffectPartKinds, Code)
{
    // A code is stored as a number, ion 0 to spin 7, but written as a word, so changing the values
    // behind the words fails here. Unlike part names, the words are case-sensitive: Ion gives e7,
    // and the number 1 gives e15.
    const ListCase cases[] = {
        {"[code(ion)]", "ok: [code 0];"},
        {R"([code("ion")])", "ok: [code 0];"},
        {R"([code(classic::name("spin"))])", "ok: [code 7];"},
        {"[code(blaster), code(current), code(cloud), code(boss_wrath), code(hound_flame), code(flamethrower)]",
         "ok: [code 1; code 2; code 3; code 4; code 5; code 6];"},
        {"[code(Ion)]", "e7:"},
        {"[code(ion, spin)]", "e10:"},
        {"[code(word = ion)]", "e10:"},
        {"[code(1)]", "e15:"},
    };
    expectHits(cases);
}

// A lone unnamed argument is taken for the wrapped field group, which is why 5 gives e17; beside
// named fields an unnamed argument gives e0.
TEST(EffectPartKinds, Cloud)
{
    // Two slots print a pair: fade is fade_in/fade_out and ticks is ticks/fading, so writing 1, 2,
    // 40 and 9 gives fade=1/2 ticks=40/9.
    constexpr std::string_view kDefaults =
        "cloud target(1) e= m= pos=(0,0,0) size=780 fade=15/30 ticks=0/0 draws=0";
    // A passing case holds old>new pairs, parted by a bar, to apply to the default text; an empty
    // one expects that text unchanged. target(1)>target(0.5) therefore also checks that size=780
    // and the rest stayed as they were. Refusals here have no colon.
    const PartCase cases[] = {
        {"cloud(...)", ""},
        {"cloud(C(...))", ""},
        {"CLOUD(at = target(0.5))", "target(1)>target(0.5)"},
        {"cloud(..., c = L())", ""},
        {R"(cloud(at = each_hit(2), rand_draws = 3,
                  c = L(effect = "smoke", material = "grey", pos = [1, 2, 3], size = 10, fade_in = 1,
                        fade_out = 2, ticks = 40, fading = 9)))",
         "target(1) e= m= pos=(0,0,0) size=780 fade=15/30 ticks=0/0 draws=0>"
         "each_hit(2) e=smoke m=grey pos=(1,2,3) size=10 fade=1/2 ticks=40/9 draws=3"},
        {"cloud(5)", "e17"},
        {"cloud()", "e2"},
        {"cloud(rand_draws = 1)", "e2"},
        {"cloud(..., rand_draws = -1)", "e5"},
        {"cloud(..., rand_draws = 1.5)", "e13"},
        {"cloud(..., c = 4)", "e17"},
        {"cloud(..., c = L(1))", "e0"},
        {"cloud(..., c = L(glow = 1))", "e1"},
        {"cloud(..., glow = 1)", "e1"},
        {"cloud(..., c = L(fade_in = -1))", "e5"},
        {"cloud(..., c = L(pos = [1, 2]))", "e8"},
        {"cloud(..., c = L(pos = 1))", "e14"},
        {R"(cloud(..., c = L(size = "a")))", "e13"},
        {"cloud(..., c = L(effect = smoke))", "e15"},
        {"cloud(target(1), at = target(1))", "e0"},
        {"cloud(at = 3)", "e9"},
    };
    expectParts(kDefaults, "at = target(1)", cases);
}

// A written curve replaces the whole default, it is not merged: spin = T(v = 1) turns
// {0,0.05,-inf,inf,6.2831855,0} into {1,0,-inf,inf,0,0}. To keep a default value beside a new v,
// it has to be written again.
TEST(EffectPartKinds, Mesh)
{
    // alpha prints one value more than spin; the seventh is kill_below, 0.1 in the case that
    // writes it.
    constexpr std::string_view kDefaults =
        "mesh self(0,0,1) beam m= pos=(0,0,0) scale=8 spin={0,0.05,-inf,inf,6.2831855,0} "
        "alpha={0,0.2,-inf,1,0,60,0} left=200 delay=0 ticks=0";
    // done prints as a last word when true and not at all by default, hence ticks=0>ticks=0 done.
    // Unknown fields are tried on the part, in S and in the curve, and each level answers e1.
    const PartCase cases[] = {
        {"mesh(...)", ""},
        {"Mesh(M(...))", ""},
        {"mesh(..., s = S())", ""},
        {R"(mesh(at = target(0), s = S(mesh = "ring", scale = 2, spin = T(v = 1), left = 5, done = true)))",
         "self(0,0,1) beam>target(0) ring | scale=8 spin={0,0.05,-inf,inf,6.2831855,0}>scale=2 spin={1,0,-inf,inf,0,0} | "
         "left=200>left=5 | ticks=0>ticks=0 done"},
        {R"(mesh(..., s = S(material = "m", pos = [1, 2, 3], alpha = T(v = 0.5, kill_below = 0.1), delay = 4,
                          ticks = 9)))",
         "m= pos=(0,0,0)>m=m pos=(1,2,3) | alpha={0,0.2,-inf,1,0,60,0}>alpha={0.5,0,-inf,inf,0,0,0.1} | "
         "delay=0 ticks=0>delay=4 ticks=9"},
        {"mesh(s = S())", "e2"},
        {"mesh()", "e2"},
        {"mesh(5)", "e17"},
        {"mesh(1, ...)", "e0"},
        {"mesh(..., glow = 1)", "e1"},
        {"mesh(..., s = 1)", "e17"},
        {"mesh(..., s = S(1))", "e0"},
        {"mesh(..., s = S(glow = 1))", "e1"},
        {"mesh(..., s = S(left = -2))", "e5"},
        {R"(mesh(..., s = S(done = "y")))", "e13"},
        {"mesh(..., s = S(pos = [1]))", "e8"},
        {"mesh(..., s = S(pos = 1))", "e14"},
        {"mesh(..., s = S(mesh = ring))", "e15"},
        {"mesh(..., s = S(spin = 2))", "e17"},
        {"mesh(..., s = S(spin = T(speed = 2)))", "e1"},
    };
    expectParts(kDefaults, "at = self([0, 0, 1])", cases);
}

// The part and its b share field names but not their types. Inside b, to is a list of three
// numbers, so to = 1 gives e14; on the part it is a placement, so to = 5 gives e9. The chains of b
// must have four entries, which may be empty; the part accepts none, one or two here, and an entry
// without n gives e2.
TEST(EffectPartKinds, Beam)
{
    // These five fields are required by b, not by the part, so "..." stands inside B(...); without
    // left the item gives e2.
    constexpr std::string_view kFill = R"(effect = "e", from = [0, 0, 0], to = [1, 0, 0], size = 2, left = 3)";
    // Text up to the closing parenthesis comes from b, the rest from the part itself, where -
    // means not written. ticks, size and chains occur in both, so a replacement has to pick the
    // right one: size=2 is inside b, size=- is the part's.
    constexpr std::string_view kDefaults =
        "beam b(e links=, m= ends=(0,0,0)(1,0,0) size=2 left=3 div=2 ticks=0 chains=0/0/0,0/0/0,0/0/0,0/0/0, "
        "delay=0 dir=(1,0,0) turn=0 kind=0 object=0) from=- to=- chains=[] lift=0 size=- ticks=-";
    // A chain entry prints start/step/n, so C(start = 1, step = -2, n = 3) gives 1/-2/3; step may
    // be negative, but n = -1 gives e5. kind is a case-sensitive word stored as a number: laser 2,
    // current 3, lightning 4.
    const PartCase cases[] = {
        {"beam(b = B(...))", ""},
        {"BEAM(P(b = B(...)))", ""},
        {R"(beam(b = B(effect = "e", from = [0, 0, 0], to = [1, 0, 0], size = 2)))", "e2"},
        {"beam(from = target(1))", "e2"},
        {"beam()", "e2"},
        {"beam(b = 5)", "e17"},
        {"beam(b = B())", "e2"},
        {"beam(1, b = B(...))", "e0"},
        {"beam(b = B(...), colour = 1)", "e1"},
        // The look's own fields.
        {R"(beam(b = B(..., link = "hand", link2 = "tip", material = "glow", div = 4, ticks = 9, delay = 6,
                       dir = [0, 1, 0], turn = 0.5)))",
         "links=,>links=hand,tip | m=>m=glow | div=2 ticks=0>div=4 ticks=9 | delay=0 dir=(1,0,0) turn=0>"
         "delay=6 dir=(0,1,0) turn=0.5"},
        {"beam(b = B(..., kind = laser))", "kind=0>kind=2"},
        {R"(beam(b = B(..., kind = "laser")))", "kind=0>kind=2"},
        {"beam(b = B(..., kind = classic::name(\"lightning\")))", "kind=0>kind=4"},
        {"beam(b = B(..., kind = ion), b = B(..., kind = current))", "kind=0>kind=3"},
        {"beam(b = B(..., kind = Laser))", "e7"},
        {"beam(b = B(..., kind = ION))", "e7"},
        {"beam(b = B(..., kind = 3))", "e15"},
        {"beam(b = B(..., chains = [C(), C(), C(), C(n = 2)]))", "0/0/0,0/0/0,0/0/0,0/0/0,>0/0/0,0/0/0,0/0/0,0/0/2,"},
        {"beam(b = B(..., chains = list(C(start = 1, step = -2, n = 3), C(), C(), C())))",
         "chains=0/0/0,>chains=1/-2/3,"},
        {"beam(b = B(..., chains = [C(), C(), C()]))", "e8"},
        {"beam(b = B(..., chains = [C(), C(), C(), C(), C()]))", "e8"},
        {"beam(b = B(..., chains = C()))", "e14"},
        {"beam(b = B(..., chains = [C(), 1, C(), C()]))", "e17"},
        {"beam(b = B(..., chains = [C(1), C(), C(), C()]))", "e0"},
        {"beam(b = B(..., chains = [C(m = 1), C(), C(), C()]))", "e1"},
        {"beam(b = B(..., chains = [C(n = -1), C(), C(), C()]))", "e5"},
        {"beam(b = B(..., chains = [C(step = \"s\"), C(), C(), C()]))", "e13"},
        {"beam(b = B(1, ...))", "e0"},
        {"beam(b = B(..., glow = 1))", "e1"},
        {"beam(b = B(..., left = -3))", "e5"},
        {"beam(b = B(..., size = \"2\"))", "e13"},
        {"beam(b = B(..., from = [0, 0]))", "e8"},
        {"beam(b = B(..., to = 1))", "e14"},
        {"beam(b = B(..., effect = e))", "e15"},
        // A look written twice is read from scratch the second time.
        {"beam(b = B(..., div = 7), b = B(...))", ""},
        // The part's own fields.
        {R"(beam(b = B(...), from = target(1), to = chain(n = 2), lift = 4, size = A(adj = "attack_ion_size", d = 30),
                 ticks = 2 + adjust("t", 3), actor = true))",
         "from=- to=->from=target(1) to=chain(0,2,0) | lift=0 size=- ticks=->"
         "lift=4 size=adj(attack_ion_size:30) ticks=2+t:3 actor"},
        {"beam(b = B(...), size = -1.5, ticks = 7)", "size=- ticks=->size=-1.5 ticks=7"},
        {R"(beam(b = B(...), chains = [C(start = A(adj = "s", d = 1), step = 2, n = 3), C(start = 4, step = 0, n = 0)]))",
         "chains=[]>chains=[adj(s:1)/2/3,4/0/0,]"},
        {"beam(b = B(...), chains = [])", ""},
        {"beam(b = B(...), chains = [C(start = 1, step = 2)])", "e2"},
        {"beam(b = B(...), chains = [C()])", "e2"},
        {"beam(b = B(...), chains = [C(1, step = 2, n = 1)])", "e0"},
        {"beam(b = B(...), chains = [5])", "e17"},
        {"beam(b = B(...), chains = 3)", "e14"},
        {"beam(b = B(...), chains = [C(start = \"a\", step = 2, n = 1)])", "e13"},
        {"beam(b = B(...), chains = [C(start = 1, step = 2, n = -1)])", "e5"},
        {"beam(b = B(...), to = 5)", "e9"},
        {"beam(b = B(...), from = Chain(n = 2))", "e11"},
        {"beam(b = B(...), lift = \"x\")", "e13"},
        {"beam(b = B(...), size = \"2\")", "e13"},
        {"beam(b = B(...), actor = \"y\")", "e13"},
        {"beam(b = B(...), ticks = \"y\")", "e20"},
    };
    expectParts(kDefaults, kFill, cases);
}

TEST(EffectPartKinds, Light)
{
    constexpr std::string_view kFill = "at = [0, 0, 10], range = 40, ticks = 5";
    // rgb is a named adjustment with three amounts, color a list of three plain numbers that
    // prints - until written, so a bare number gives e17 for the first and e14 for the second.
    constexpr std::string_view kDefaults =
        "light at=(0,0,10) rgb=shot_light_color:255,128,64 color=- toward=- ahead=0 range=40 ticks=5";
    // The fill already writes range, so range = 2.5 after it writes the field twice and the later
    // value wins. A coordinate of at can be an adjustment: A(adj = "up", d = 4) prints adj(up:4)
    // in its place, and the other two are unchanged.
    const PartCase cases[] = {
        {"light(...)", ""},
        {"LIGHT(L(...))", ""},
        {R"(light(at = [A(adj = "up", d = 4), 0, 10], range = 40, ticks = 5))", "at=(0>at=(adj(up:4)"},
        {"light(at = [0, 0], range = 1, ticks = 1)", "e8"},
        {"light(at = [0, 0, 1], range = 1, ticks = -1)", "e5"},
        {"light()", "e2"},
        {"light(range = 40, ticks = 5)", "e2"},
        {"light(at = [0, 0, 10], ticks = 5)", "e2"},
        {"light(at = [0, 0, 10], range = 40)", "e2"},
        {"light(1, ...)", "e0"},
        {"light(..., glow = 1)", "e1"},
        {"light(at = 5, range = 40, ticks = 5)", "e14"},
        {R"(light(at = [0, "a", 0], range = 40, ticks = 5))", "e13"},
        {R"(light(..., rgb = C(adj = "flash", d = [1, 2, 3])))", "shot_light_color:255,128,64>flash:1,2,3"},
        {"light(..., rgb = 5)", "e17"},
        {R"(light(..., rgb = C(adj = "flash")))", "e2"},
        {"light(..., color = [1, 0.5, 0])", "color=->color=(1,0.5,0)"},
        {"light(..., color = [1])", "e8"},
        {"light(..., color = 1)", "e14"},
        {"light(..., toward = target(3), ahead = 12)", "toward=- ahead=0>toward=target(3) ahead=12"},
        {"light(..., toward = 7)", "e9"},
        {"light(..., range_as = true, range = 2.5)", "range=40>range=2.5 range_as"},
        {R"(light(..., ahead = "a"))", "e13"},
        {"light(..., ticks = 1.5)", "e13"},
    };
    expectParts(kDefaults, kFill, cases);
}

// rgb has a different form at each level: inside b it is a list of three numbers, on the part a
// name with three amounts, so [1, 2, 3] on the part gives e17.
TEST(EffectPartKinds, Bitmap)
{
    constexpr std::string_view kFill = R"(effect = "e", pos = [0, 0, 0], size = 1, step = 1)";
    // at is a case-sensitive word stored as a number, muzzle 0 and target 1. target is the
    // default, so writing it changes nothing, while the number 1 is refused with e15.
    constexpr std::string_view kDefaults = "bitmap b(e m= pos=(0,0,0) size=1 step=1 acc=0 alpha=1 rgb=(1,1,1) delay=0 "
                                           "flash=0 frames=20) lift=0 size=- rgb=- at=1";
    // flash_down prints as down just inside the closing parenthesis, so that pair runs through
    // frames=20) to reach the place. frames = 0 is stored as 0, not replaced by the default 20.
    const PartCase cases[] = {
        {"bitmap(b = P(...))", ""},
        {"Bitmap(W(b = P(...)))", ""},
        {"bitmap(b = P(...), at = muzzle)", "at=1>at=0"},
        {R"(bitmap(b = P(...), at = "target"))", ""},
        {"bitmap(b = P(...), at = Muzzle)", "e7"},
        {"bitmap(b = P(...), at = 1)", "e15"},
        {"bitmap(lift = 1)", "e2"},
        {"bitmap()", "e2"},
        {"bitmap(b = 5)", "e17"},
        {"bitmap(b = P())", "e2"},
        {"bitmap(b = P(1, ...))", "e0"},
        {"bitmap(b = P(..., glow = 1))", "e1"},
        {"bitmap(2, b = P(...))", "e0"},
        {"bitmap(b = P(...), glow = 1)", "e1"},
        {R"(bitmap(b = P(effect = "e", pos = [0, 0, 0], size = 1)))", "e2"},
        {R"(bitmap(b = P(pos = [0, 0, 0], size = 1, step = 1)))", "e2"},
        {R"(bitmap(b = P(..., material = "m", acc = 0.5, alpha = 0.25, rgb = [1, 0, 0], delay = 3, flash_rate = 2,
                         frames = 0, flash_down = true)))",
         "m= pos>m=m pos | acc=0 alpha=1 rgb=(1,1,1) delay=0 flash=0 frames=20)>"
         "acc=0.5 alpha=0.25 rgb=(1,0,0) delay=3 flash=2 frames=0 down)"},
        {"bitmap(b = P(..., frames = -1))", "e5"},
        {"bitmap(b = P(..., pos = [0, 0]))", "e8"},
        {"bitmap(b = P(..., pos = 0))", "e14"},
        {"bitmap(b = P(..., effect = e))", "e15"},
        {R"(bitmap(b = P(..., alpha = "a")))", "e13"},
        {R"(bitmap(b = P(...), lift = 3, size = A(adj = "bm", d = 2), rgb = C(adj = "c", d = [9, 8, 7])))",
         "lift=0 size=- rgb=->lift=3 size=adj(bm:2) rgb=c:9,8,7"},
        {"bitmap(b = P(...), size = 4)", "size=->size=4"},
        {R"(bitmap(b = P(...), size = "x"))", "e13"},
        {"bitmap(b = P(...), rgb = [1, 2, 3])", "e17"},
        {R"(bitmap(b = P(...), lift = "x"))", "e13"},
    };
    expectParts(kDefaults, kFill, cases);
}

// rot is one of three calls, each stored with its own number and count of values: matrix 0 with
// nine, xyz 1 with three, zy 2 with two. The values are not converted to a matrix: xyz([0, 1.57,
// 0]) prints 1(0,1.57,0).
TEST(EffectPartKinds, Attach)
{
    constexpr std::string_view kFill = R"(link = "hand")";
    constexpr std::string_view kDefaults = "attach e= link=hand offset=(0,0,0) rot=0(1,0,0,0,1,0,0,0,1) scale=0.5 ticks=5";
    // The call name is judged before its arguments: euler() gives e11 although it lacks its list,
    // while xyz() gives e10. After that a value that is no list gives e14, and a list of the wrong
    // length e8.
    const PartCase cases[] = {
        {"attach(...)", ""},
        {"ATTACH(A(...))", ""},
        {"attach(..., rot = xyz([0, 1.57, 0]))", "rot=0(1,0,0,0,1,0,0,0,1)>rot=1(0,1.57,0)"},
        {"attach(..., rot = XYZ([0, 1, 0]))", "rot=0(1,0,0,0,1,0,0,0,1)>rot=1(0,1,0)"},
        {"attach(..., rot = Zy([1, 2]))", "rot=0(1,0,0,0,1,0,0,0,1)>rot=2(1,2)"},
        {"attach(..., rot = matrix(list(0, 1, 0, -1, 0, 0, 0, 0, 1)))", "rot=0(1,0,0,0,1,0,0,0,1)>rot=0(0,1,0,-1,0,0,0,0,1)"},
        {"attach(..., rot = zy([1, 2, 3]))", "e8"},
        {"attach(..., rot = matrix([1, 0, 0]))", "e8"},
        {"attach(..., rot = euler([1, 2, 3]))", "e11"},
        {"attach(..., rot = euler())", "e11"},
        {"attach(..., rot = xyz())", "e10"},
        {"attach(..., rot = xyz([1, 2, 3], [4, 5, 6]))", "e10"},
        {"attach(..., rot = xyz(v = [1, 2, 3]))", "e10"},
        {"attach(..., rot = [1, 2, 3])", "e9"},
        {"attach(..., rot = matrix(5))", "e14"},
        {R"(attach(..., rot = matrix([1, 0, 0, 0, "a", 0, 0, 0, 1])))", "e13"},
        {R"(attach(..., ticks = 2 + adjust("x", 3)))", "ticks=5>ticks=2+x:3"},
        {R"(attach(..., ticks = "a"))", "e20"},
        {R"(attach(..., effect = "sparks", offset = [1, 2, 3], scale = 2))",
         "e= link=hand offset=(0,0,0)>e=sparks link=hand offset=(1,2,3) | scale=0.5>scale=2"},
        {"attach()", "e2"},
        {R"(attach(effect = "e"))", "e2"},
        {"attach(link = hand)", "e15"},
        {"attach(..., effect = 1)", "e15"},
        {"attach(..., offset = [1, 2])", "e8"},
        {"attach(..., offset = 1)", "e14"},
        {R"(attach(..., scale = "s"))", "e13"},
        {"attach(1, ...)", "e0"},
        {"attach(..., glow = 1)", "e1"},
    };
    expectParts(kDefaults, kFill, cases);
}

TEST(EffectPartKinds, Sound)
{
    // Field names ignore case and the last one written wins, so name = "y" followed by NAME = "z"
    // stores z. ticks may be 0, but -1 gives e5 and 1.5 gives e13.
    const PartCase cases[] = {
        {"sound(...)", ""},
        {R"(Sound(S(name = "Boom", ticks = 0)))", "x ticks=3>Boom ticks=0"},
        {R"(sound(ticks = 3, name = "y", NAME = "z"))", "x>z"},
        {R"(sound(name = "x"))", "e2"},
        {"sound(ticks = 3)", "e2"},
        {"sound()", "e2"},
        {R"(sound(name = "x", ticks = -1))", "e5"},
        {"sound(name = x, ticks = 3)", "e15"},
        {R"(sound(name = "x", ticks = 1.5))", "e13"},
        {R"(sound("x", ticks = 3))", "e0"},
        {"sound(..., volume = 1)", "e1"},
        {"sound(5)", "e17"},
    };
    // Both fields are required, so this text is the fill read back and not a set of defaults.
    expectParts("sound x ticks=3", R"(name = "x", ticks = 3)", cases);
}

// L() reads the same as no look, and a second look starts again from the defaults: after L(width =
// 20) and L(step = 5), step is 5 and width is back at 80, so the case lists just the step.
TEST(EffectPartKinds, Ribbon)
{
    constexpr std::string_view kDefaults = "ribbon target(1) target(2) look(blaster m= step=60 points=100 life=120 "
                                           "jitter=10,4,4 width=80 taper=6/0.15 uv=0.08) delay=0";
    // chain prints lift, n and delay in that order, so chain(n = 3, delay = 2) gives chain(0,3,2);
    // the ribbon's own delay comes at the end. Chain() gives e11 because this name must be in
    // lower case.
    const PartCase cases[] = {
        {"ribbon(...)", ""},
        {"RIBBON(R(...))", ""},
        {"ribbon(..., look = L())", ""},
        {"ribbon(..., look = L(width = 20), look = L(step = 5))", "step=60>step=5"},
        {R"(ribbon(from = self([0, 0, 1]), to = chain(n = 3, delay = 2), delay = 4,
                   look = L(effect = "arc", material = "m", step = 30, max_points = 0, life = 9, jitter = [1, 2, 3],
                            width = 20, taper_n = 0, taper = 0.5, uv_step = 1)))",
         "target(1) target(2) look(blaster m= step=60 points=100 life=120 jitter=10,4,4 width=80 taper=6/0.15 uv=0.08) "
         "delay=0>self(0,0,1) chain(0,3,2) look(arc m=m step=30 points=0 life=9 jitter=1,2,3 width=20 taper=0/0.5 uv=1) "
         "delay=4"},
        {"ribbon(..., Look = L(Jitter = list(0, 0, 2147483647)))", "jitter=10,4,4>jitter=0,0,2147483647"},
        {"ribbon(..., look = L(jitter = [1, 2]))", "e8"},
        {"ribbon(..., look = L(jitter = 3))", "e14"},
        {"ribbon(..., look = L(jitter = [1, -2, 3]))", "e5"},
        {R"(ribbon(..., look = L(jitter = [1, "2", 3])))", "e13"},
        {"ribbon(..., look = 7)", "e17"},
        {"ribbon(..., look = L(1))", "e0"},
        {"ribbon(..., look = L(glow = 1))", "e1"},
        {"ribbon(..., look = L(effect = arc))", "e15"},
        {"ribbon(..., look = L(max_points = -1))", "e5"},
        {"ribbon(..., look = L(width = \"w\"))", "e13"},
        {"ribbon(to = target(2))", "e2"},
        {"ribbon(from = target(1))", "e2"},
        {"ribbon()", "e2"},
        {"ribbon(1, ...)", "e0"},
        {"ribbon(..., glow = 1)", "e1"},
        {"ribbon(..., delay = -1)", "e5"},
        {"ribbon(from = 1, to = target(2))", "e9"},
        {"ribbon(from = target(1), to = Chain())", "e11"},
    };
    // Two different targets make a swap of from and to visible.
    expectParts(kDefaults, "from = target(1), to = target(2)", cases);
}

// An unwritten look stays absent and prints -, while look = S() creates one with defaults. Unlike
// in ribbon, the two are different states and must stay apart.
TEST(EffectPartKinds, Emitter)
{
    constexpr std::string_view kDefaults = "emitter target(1) aim=target(130) ahead=0 speed=35 timer=90 max=74 life=16 "
                                           "links=, rot=0 delay=0 spread=0 gravity=0 drag=0 look=- m=";
    // In a curve the first value is v, the second rate and the fourth max, as the case with C(v =
    // 0.5, rate = -0.1) and C(v = 0, max = 1) shows. add is a word here because it is on by
    // default.
    constexpr std::string_view kLook = "look=->look=(flame2 frames=15 size={8,1.6,-inf,160,0,0} "
                                       "rgb={1,0,-inf,inf,0,0}{1,0,-inf,inf,0,0}{1,0,-inf,inf,0,0} "
                                       "alpha={1,0,-inf,inf,0,0} add)";
    // size = C(v = 4) replaces the whole default {8,1.6,-inf,160,0,0}, so the rate 1.6 and the
    // upper bound 160 go as well. rgb needs a list of three curves: two give e8, and a bare C()
    // gives e14. An adjustment needs adj and d, so A(adj = "t") gives e2.
    const PartCase cases[] = {
        {"emitter(...)", ""},
        {"EMITTER(E(...))", ""},
        {"emitter(..., look = S())", kLook},
        {"emitter(..., look = S(size = C(v = 4)))", "look=->look=(flame2 frames=15 size={4,0,-inf,inf,0,0} "
                                                    "rgb={1,0,-inf,inf,0,0}{1,0,-inf,inf,0,0}{1,0,-inf,inf,0,0} "
                                                    "alpha={1,0,-inf,inf,0,0} add)"},
        {R"(emitter(..., look = S(sprite = "spark", frames = 0, alpha = C(v = 0.5, rate = -0.1), add = false,
                                  rgb = [C(v = 1), C(v = 0.5), C(v = 0, max = 1)])))",
         "look=->look=(spark frames=0 size={8,1.6,-inf,160,0,0} "
         "rgb={1,0,-inf,inf,0,0}{0.5,0,-inf,inf,0,0}{0,0,-inf,1,0,0} alpha={0.5,-0.1,-inf,inf,0,0})"},
        {"emitter(..., look = 1)", "e17"},
        {"emitter(..., look = S(1))", "e0"},
        {"emitter(..., look = S(glow = 1))", "e1"},
        {"emitter(..., look = S(frames = -1))", "e5"},
        {"emitter(..., look = S(sprite = spark))", "e15"},
        {R"(emitter(..., look = S(add = "y")))", "e13"},
        {"emitter(..., look = S(rgb = [C(), C()]))", "e8"},
        {"emitter(..., look = S(rgb = C()))", "e14"},
        {"emitter(..., look = S(size = 4))", "e17"},
        {R"(emitter(..., speed = A(adj = "x", d = 2)))", "speed=35>speed=adj(x:2)"},
        {"emitter(..., speed = -3)", "speed=35>speed=-3"},
        {R"(emitter(..., speed = "3"))", "e13"},
        {"emitter(..., max = 500)", "max=74>max=500"},
        {R"(emitter(..., aim = each_hit(2), ahead = 5, timer = 1, life = A(adj = "l", d = 3), link = "a",
                   link2 = "b", rot = 0.5, Holds_Attack = true, delay = 7, spread = 0.25, gravity = -2, drag = 0.125,
                   material = "fire"))",
         "aim=target(130) ahead=0>aim=each_hit(2) ahead=5 | timer=90>timer=1 | life=16 links=,>life=adj(l:3) links=a,b | "
         "rot=0 delay=0 spread=0 gravity=0 drag=0>rot=0.5 holds delay=7 spread=0.25 gravity=-2 drag=0.125 | "
         "look=- m=>look=- m=fire"},
        {"emitter(look = S())", "e2"},
        {"emitter()", "e2"},
        {"emitter(1, ...)", "e0"},
        {"emitter(..., glow = 1)", "e1"},
        {"emitter(..., delay = -1)", "e5"},
        {"emitter(..., holds_attack = \"y\")", "e13"},
        {"emitter(..., link = a)", "e15"},
        {"emitter(..., aim = 5)", "e9"},
        {"emitter(..., timer = A(adj = \"t\"))", "e2"},
    };
    expectParts(kDefaults, "at = target(1)", cases);
}

// Counts are kept as written, however large: whoever uses one caps it.
TEST(EffectPartKinds, CountsAreStoredAsRead)
{
    // B( is left open, so a case chooses where its chains go: added before the closing parenthesis
    // they belong to b, added after it to the part.
    constexpr std::string_view kBeam = R"(b = B(effect = "e", from = [0, 0, 0], to = [1, 0, 0], size = 2, left = 3)";
    // 2147483647 is the largest signed 32-bit value. max is not held to that range and keeps 1e30,
    // and frames = 0 must not turn into the default 15.
    const struct {
        // This owns its text because two rows join kBeam to a literal; a view of that temporary
        // would dangle.
        std::string item;
        std::string_view stored;  // a piece of the printed part
    } cases[] = {
        {"cloud(at = target(1), rand_draws = 2147483647)", "draws=2147483647"},
        {"cloud(at = chain(n = 2147483647))", "chain(0,2147483647,0)"},
        {"ribbon(from = target(1), to = target(2), look = L(max_points = 2147483647, taper_n = 2147483647))",
         "points=2147483647 life=120 jitter=10,4,4 width=80 taper=2147483647/"},
        {"emitter(at = target(1), look = S(frames = 0))", "frames=0"},
        {"emitter(at = target(1), look = S(frames = 2147483647))", "frames=2147483647"},
        {"emitter(at = target(1), max = 1e30)", "max=1e+30"},
        {R"(bitmap(b = P(effect = "e", pos = [0, 0, 0], size = 1, step = 1, frames = 2147483647)))",
         "frames=2147483647"},
        {"beam(" + std::string(kBeam) + ", chains = [C(), C(), C(), C(n = 2147483647)]))", "0/0/2147483647,"},
        {"beam(" + std::string(kBeam) + "), chains = [C(start = 1, step = 1, n = 2147483647)])", "[1/1/2147483647,]"},
    };
    for (const auto& c : cases) {
        const std::string stored = testing::hitOf("[" + c.item + "]");
        // The piece alone does not show that the item was accepted, so ok: is tested too; the
        // part's other values are not compared.
        EXPECT_TRUE(stored.starts_with("ok:") && stored.find(c.stored) != std::string::npos) << c.item << "\n" << stored;
    }
}

} // namespace
} // namespace qm
