// The interface rows: sounds, pictures, level markers, panel buttons, window
// placements, the main menu and speakers, read and stored by their tables.
#include "rules/rules_harness.h"

#include "rules/rows/interface_rows.h"

namespace qm {
namespace {

using rows::ValueError;
using testing::StoreCase;

// Field names match in any letter case, as Click and BLOOD show, and the text prints them in a
// fixed order rather than the order given. A later call overwrites only the fields it names, so
// miss = "m" survives a new click.
TEST(InterfaceRows, UiSoundsAndUiAssetsHoldNamesAsGiven)
{
    // Values must be quoted: the bare word c and nil are both refused, so nil cannot be used to
    // clear a name. The empty brackets are the key of a table with a single row, and a call with
    // no fields still stores that row. In the cursor case the script's doubled backslash is an
    // escape and is stored as one.
    const StoreCase cases[] = {
        {R"(UiSounds(click = "c", miss = "m"); UiSounds(click = "k");)", {}, R"([] click="k" miss="m")"},
        {R"(UiSounds(Click = "c", BLOOD = "b", select_hero = "s", give = "g", silence = "q");)", {},
         R"([] select_hero="s" give="g" click="c" blood="b" silence="q")"},
        {"UiSounds();", {}, "[] "},
        {"UiSounds(click = 1);", ValueError::ExpectedString, ""},
        {"UiSounds(click = c);", ValueError::ExpectedString, ""},
        {R"(UiSounds(clack = "x");)", ValueError::UnknownField, ""},
        {R"(UiSounds("x");)", ValueError::Positional, ""},
        // Names that later become paths are kept byte for byte; opening them is the consumer's.
        {R"(UiAssets(panel = "../../x", credits = "/etc/x", cursor = "gui\\cur.spr"); UiAssets(system_font = "f");)", {}, R"([] panel="../../x" cursor="gui\cur.spr" credits="/etc/x" system_font="f")"},
        {"UiAssets(hp_font = nil);", ValueError::ExpectedString, ""},
    };
    testing::expectStored(cases);
}

// An empty call gives size 80 and white. These defaults belong to the first call only: when the
// second call sets just the size, the colour (0.5,0.5,0.8) stays. A negative size is accepted, so
// code that uses it can't rely on a positive one.
TEST(InterfaceRows, UiEffectsDefaultsAndForms)
{
    const StoreCase cases[] = {
        {"UiEffects();", {}, "[] size=80 rgb=(1,1,1)"},
        {R"(UiEffects(morph_sparks = "s", morph_sparks_size = 3, grid = "g");)", {},
         R"([] morph_sparks="s" size=3 rgb=(1,1,1) grid="g")"},
        {"UiEffects(morph_sparks_rgb = [0.5, 0.5, 0.8]); UiEffects(morph_sparks_size = -2.5);", {},
         "[] size=-2.5 rgb=(0.5,0.5,0.8)"},
        {"UiEffects(morph_sparks_rgb = [0.5, 0.5]);", ValueError::ListLength, ""},
        {"UiEffects(morph_sparks_rgb = 1);", ValueError::ExpectedList, ""},
        {R"(UiEffects(morph_sparks_size = "big");)", ValueError::ExpectedNumber, ""},
    };
    testing::expectStored(cases);
}

// Portrait N is stored as button 16 + N, so portrait3 becomes 19 and portrait63, the last slot,
// becomes 79. Numbers from 64 to 255 are read but refused as slots, and 256 is no longer a known
// name at all.
TEST(InterfaceRows, PanelPlaceButtonsRectsAndLooks)
{
    // The number after "portrait" may hold an underscore between digits or a leading plus, so
    // portrait1_0 is slot 10 and key 26, but portrait_1 is unknown. Button names are
    // case-sensitive, unlike the field names of UiSounds. The first call for a button needs rect,
    // and later calls may omit it and keep the stored one. In `pressed` both frame and dx are
    // required, and only dx may be negative. Rows print in the order they were first stored, so 9
    // comes before 4.
    const StoreCase cases[] = {
        {"PanelPlace(button = portrait3, rect = [0, 0, 40, 40]);", {}, "[19] rect=[0,0,40,40]"},
        {"PanelPlace(button = portrait0, rect = [0, 0, 1, 1]);", {}, "[16] rect=[0,0,1,1]"},
        {R"(PanelPlace(button = "portrait63", rect = list(1, 2.5, 3, 4));)", {}, "[79] rect=[1,2.5,3,4]"},
        {"PanelPlace(button = portrait1_0, rect = [0, 0, 1, 1]);", {}, "[26] rect=[0,0,1,1]"},
        {R"(PanelPlace(button = "portrait+2", rect = [0, 0, 1, 1]);)", {}, "[18] rect=[0,0,1,1]"},
        {"PanelPlace(button = portrait64, rect = [0, 0, 1, 1]);", ValueError::PortraitSlot, ""},
        {"PanelPlace(button = portrait255, rect = [0, 0, 1, 1]);", ValueError::PortraitSlot, ""},
        {"PanelPlace(button = portrait256, rect = [0, 0, 1, 1]);", ValueError::UnknownName, ""},
        {"PanelPlace(button = portrait, rect = [0, 0, 1, 1]);", ValueError::UnknownName, ""},
        {"PanelPlace(button = portrait_1, rect = [0, 0, 1, 1]);", ValueError::UnknownName, ""},
        {"PanelPlace(button = End_turn, rect = [0, 0, 1, 1]);", ValueError::UnknownName, ""},
        {"PanelPlace(button = Inventory, rect = [0, 0, 1, 1]);", ValueError::UnknownName, ""},
        {"PanelPlace(button = 3, rect = [0, 0, 1, 1]);", ValueError::ExpectedString, ""},
        {"PanelPlace(button = end_turn);", ValueError::MissingField, ""},
        {"PanelPlace(rect = [0, 0, 1, 1]);", ValueError::MissingField, ""},
        {R"(PanelPlace(button = end_turn, rect = [1, 2, 3, 4]); PanelPlace(button = end_turn, hint = "h");)", {}, R"([7] rect=[1,2,3,4] hint="h")"},
        {"PanelPlace(button = give, rect = [1, 2, 3]);", ValueError::ListLength, ""},
        {"PanelPlace(button = give, rect = 5);", ValueError::ExpectedList, ""},
        {R"(PanelPlace(button = give, rect = [1, 2, 3, "4"]);)", ValueError::ExpectedNumber, ""},
        {"PanelPlace(button = give, rect = [0, 0, 1, 1], pressed = T(frame = 2, dx = -1.5), shutter = [3, 4]);", {}, "[1] rect=[0,0,1,1] pressed=2/-1.5 shutter=(3,4)"},
        {"PanelPlace(button = give, rect = [0, 0, 1, 1], pressed = T(frame = 2, dx = 1)); "
         "PanelPlace(button = give, shutter = [1, 0]);", {}, "[1] rect=[0,0,1,1] pressed=2/1 shutter=(1,0)"},
        {"PanelPlace(button = give, rect = [0, 0, 1, 1], pressed = T(frame = -1, dx = 1));", ValueError::OutOfRange, ""},
        {"PanelPlace(button = give, rect = [0, 0, 1, 1], pressed = T(frame = 1));", ValueError::MissingField,
         ""},
        {"PanelPlace(button = give, rect = [0, 0, 1, 1], pressed = T(frame = 1, dx = 0, dy = 0));", ValueError::UnknownField, ""},
        {"PanelPlace(button = give, rect = [0, 0, 1, 1], pressed = 4);", ValueError::ExpectedRecord, ""},
        {"PanelPlace(button = give, rect = [0, 0, 1, 1], shutter = [1]);", ValueError::ListLength, ""},
        {"PanelPlace(button = stats, rect = [0, 0, 1, 1]); PanelPlace(button = push, rect = [0, 0, 2, 2]);", {}, "[9] rect=[0,0,1,1]\n[4] rect=[0,0,2,2]"},
    };
    testing::expectStored(cases);
}

// A complete set of the five placements. Skills and stats are records of three pairs, while the
// other three are a plain pair, and the two forms can't be exchanged. The -480 shows that a start
// position may be negative.
constexpr std::string_view kWindows =
    "Windows(skills = T(at = [1, 2], from = [3, 4], size = [5, 6]), skills_inventory = [7, 8], "
    "stats = T(at = [0, 0], from = [0, -480], size = [640, 100]), stats_inventory = [9, 10], level_up = [11, 12]);";

TEST(InterfaceRows, WindowsAreWholeAtFirstAndAmendedLater)
{
    const std::string complete(kWindows);
    // Stops right before the level_up value, so the first and the amended expectation differ in
    // that pair alone and everything else is proved to be kept.
    const std::string stored = "[] skills=(1,2)(3,4)(5,6) skills_inventory=(7,8) stats=(0,0)(0,-480)(640,100) "
                               "stats_inventory=(9,10) level_up=";
    const std::string amended = complete + " Windows(level_up = [10, 20]);";
    const std::string first = stored + "(11,12)";
    const std::string later = stored + "(10,20)";
    // The first call must give all five windows; after that a single one may be changed. A value
    // of the wrong form is reported ahead of missing fields: Windows(skills = [1, 2]) lacks four
    // windows, yet the answer is ExpectedRecord.
    const StoreCase cases[] = {
        {complete, {}, first},
        {amended, {}, later},
        {"Windows(skills = T(at = [1, 2], from = [3, 4], size = [5, 6]), skills_inventory = [7, 8], "
         "stats = T(at = [0, 0], from = [0, 0], size = [1, 1]), stats_inventory = [9, 10]);", ValueError::MissingField, ""},
        {"Windows(level_up = [10, 20]);", ValueError::MissingField, ""},
        {"Windows(skills = [1, 2]);", ValueError::ExpectedRecord, ""},
        {"Windows(skills_inventory = T(at = [1, 2], from = [3, 4], size = [5, 6]));", ValueError::ExpectedList,
         ""},
        {"Windows(skills = T(at = [1, 2], from = [3, 4]));", ValueError::MissingField, ""},
        {"Windows(skills = T(at = [1, 2], from = [3, 4], size = [5]));", ValueError::ListLength, ""},
    };
    testing::expectStored(cases);
}

// All the text fields a first MainMenu is given, without the two offsets, so that each case can
// add its own. The expected texts show only model and glow from this list.
constexpr std::string_view kMenuParts = R"(model = "menu.mdl", anim = "a", light = "l", circle = "c", flare = "f", )"
                                        R"(lens = "l1", lens2 = "l2", arrow = "ar", cursor = "cu", font = "fo", )"
                                        R"(glow = "g")";

TEST(InterfaceRows, MainMenuTakesTunedInts)
{
    // Joins the shared parts with the offsets under test, so a refusal can come only from the
    // offsets.
    const auto menu = [](std::string_view offsets) {
        return "MainMenu(" + std::string(kMenuParts) + ", " + std::string(offsets) + ");";
    };
    const std::string plain = menu("start_y = 5, h_space = 30");
    // A plain negative number is refused here, although the same value is accepted inside a record
    // as T(d = -5).
    const std::string negative = menu("start_y = -5, h_space = 30");
    // The name is optional and the default d is not. With a name the text shows both, as in
    // "gap:3"; without one it shows just the number, -5.
    const std::string record = menu("start_y = T(d = -5), h_space = T(name = \"gap\", d = 3)");
    const std::string noDefault = menu("start_y = T(name = \"gap\"), h_space = 3");
    // Leaves out h_space, because both offsets are required on the first call.
    const std::string missing = "MainMenu(" + std::string(kMenuParts) + ", start_y = 1);";
    // Names only glow, so the offsets 5 and 30 and the model must survive from the first call.
    const std::string amended = plain + " MainMenu(glow = \"g2\");";
    const StoreCase cases[] = {
        {plain, {}, R"([] model="menu.mdl" glow="g" start_y=5 h_space=30)"},
        {negative, ValueError::ExpectedRecord, ""},
        {record, {}, R"([] model="menu.mdl" glow="g" start_y=-5 h_space=gap:3)"},
        {noDefault, ValueError::MissingField, ""},
        {missing, ValueError::MissingField, ""},
        {amended, {}, R"([] model="menu.mdl" glow="g2" start_y=5 h_space=30)"},
    };
    testing::expectStored(cases);
}

// Names are compared with their letter case, so "Anna" and "anna" are two speakers with their own
// portraits.
TEST(InterfaceRows, SpeakersKeyOnTheExactName)
{
    // A new speaker needs a portrait, but once stored it can be amended with prefix alone. That is
    // why prefix = 1 fails as the only call and prefix = true succeeds as the second. Prefix
    // starts at 0 and takes a boolean or a number, not a word in quotes.
    const StoreCase cases[] = {
        {R"(Speaker(name = "Anna", portrait = "a"); Speaker(name = "anna", portrait = "b");)", {},
         "[\"Anna\"] portrait=\"a\" prefix=0\n[\"anna\"] portrait=\"b\" prefix=0"},
        {R"(Speaker(name = "Anna", portrait = "a"); Speaker(name = "Anna", prefix = true);)", {},
         R"(["Anna"] portrait="a" prefix=1)"},
        {R"(Speaker(name = "Anna", prefix = 1);)", ValueError::MissingField, ""},
        {R"(Speaker(portrait = "a");)", ValueError::MissingField, ""},
        {R"(Speaker(name = "Anna", portrait = "a", prefix = "yes");)", ValueError::ExpectedNumber, ""},
    };
    testing::expectStored(cases);
}

} // namespace
} // namespace qm
