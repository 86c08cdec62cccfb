// The classic tunables file: records, key bytes, the lines' grammar, and the
// start-up's read, which keeps the tunables when the file is damaged.
#include "fixtures/tunables_writer.h"
#include "loaders/store/io.h"
#include "platform/files.h"
#include "platform/log.h"
#include "rules/classic/classic_rules.h"
#include "rules/tunables/tunables_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace qm::tunables {
namespace {

// Chosen for the tests; the installed game's own constants are its owner's.
constexpr FileKey kKey{0x3D, 0x17};
// Holds the same two bytes as kKey, in the type the fixture writer takes. The pair must stay
// equal, or the texts written here decode to something else.
constexpr fixtures::TunablesKey kWriterKey{0x3D, 0x17};

// Builds a whole file: one record per text, then the closing record of length 0, which
// tunablesRecord alone does not add.
std::vector<uint8_t> fileOf(std::initializer_list<std::string_view> texts)
{
    return fixtures::tunablesFile(std::vector<std::string_view>(texts), kWriterKey);
}

struct Expect {
    std::string_view name;
    Value value;
};

// Position counts here, not just content. The size is asserted first so that the loop cannot index
// past a shorter list; that assert leaves this helper, and the calling test goes on with its next
// case.
void expectEntries(const std::vector<FileEntry>& entries, const std::vector<Expect>& expected)
{
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].name) << i;
        EXPECT_EQ(entries[i].value.kind, expected[i].value.kind) << i;
        EXPECT_EQ(entries[i].value.payload, expected[i].value.payload) << i;
    }
}

TEST(TunablesFile, LinesGiveTheirValuesInOrderOfFirstAppearance)
{
    struct Case {
        std::vector<std::string_view> records;
        std::vector<Expect> expected;
    };
    // A later line for a name replaces value and kind but keeps the first place, so x stays ahead
    // of y as float 2.5. The kind word is matched by case: INT gives nothing. A colour part that
    // is missing, not a number or over 255 becomes 0, so 300,1,2,9 gives 0, 1, 2 and the fourth
    // number is ignored. An int past 32 bits, such as 3000000000, drops its line, while
    // -2147483648 still fits.
    const Case cases[] = {
        {{"int a 1\n", "int a 2"}, {{"a", Value::ofInt(2)}}},
        {{"int speed=5;\r"}, {{"speed", Value::ofInt(5)}}},
        {{"INT speed=5;\r"}, {}},
        {{"rgba c 255, 128"}, {{"c", Value::ofColour(255, 128, 0)}}},
        {{"rgba c 300,1,2,9"}, {{"c", Value::ofColour(0, 1, 2)}}},
        {{"rgba c"}, {{"c", Value::ofColour(0, 0, 0)}}},
        {{"rgba c x"}, {{"c", Value::ofColour(0, 0, 0)}}},
        {{"float f 2"}, {{"f", Value::ofFloat(2.0f)}}},
        {{"float f 1.5e2 ==\t"}, {{"f", Value::ofFloat(150.0f)}}},
        {{"float f two"}, {}},
        {{"int big 3000000000\nint small -2147483648\nint under +1_000"},
         {{"small", Value::ofInt(-2147483648)}, {"under", Value::ofInt(1000)}}},
        {{"int x 1\nint y 3\nfloat x 2.5"}, {{"x", Value::ofFloat(2.5f)}, {"y", Value::ofInt(3)}}},
        {{"int\n\n  ;;  \nint lonely"}, {}},
        {{"; int a 1\nint b 2;;"}, {{"a", Value::ofInt(1)}, {"b", Value::ofInt(2)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.records.front()));
        // Texts go through the writer and the decoder first, so the parser sees the records of a
        // case joined into one text.
        const Result<std::string> text = decodeFile(fixtures::tunablesFile(c.records, kWriterKey), kKey);
        ASSERT_TRUE(text.ok());
        const Result<std::vector<FileEntry>> entries = parseLines(*text);
        ASSERT_TRUE(entries.ok());
        expectEntries(*entries, c.expected);
    }
}

TEST(TunablesFile, RecordsEndTheirOwnWay)
{
    const std::vector<uint8_t> record = fixtures::tunablesRecord("int a 1\n", kWriterKey);
    std::vector<uint8_t> twice = record;
    twice.insert(twice.end(), record.begin(), record.end());  // the key restarts with each record
    // No record of length 0 closes these bytes: running out exactly at the end of a record is a
    // proper end too.
    EXPECT_EQ(*decodeFile(twice, kKey), "int a 1\nint a 1\n");

    std::vector<uint8_t> trailing = record;
    trailing.insert(trailing.end(), {1, 2, 3});  // fewer than 4 bytes left
    // Stray bytes too few to start a record end the file quietly, unlike the record cut short
    // further down.
    EXPECT_EQ(*decodeFile(trailing, kKey), "int a 1\n");

    std::vector<uint8_t> ended = fileOf({"int a 1\n"});
    const std::vector<uint8_t> after = fixtures::tunablesRecord("int b 2\n", kWriterKey);
    ended.insert(ended.end(), after.begin(), after.end());  // after the record of length 0
    EXPECT_EQ(*decodeFile(ended, kKey), "int a 1\n");

    // Nothing but stray bytes is an empty text, not an error.
    EXPECT_EQ(*decodeFile(std::vector<uint8_t>{1, 2, 3}, kKey), "");

    std::vector<uint8_t> cut = record;
    const std::vector<uint8_t> second = fixtures::tunablesRecord("int b 2\n", kWriterKey);
    // The second record lacks its last byte. The whole decode then fails, and the text of the
    // sound first record is not handed out.
    cut.insert(cut.end(), second.begin(), second.end() - 1);
    EXPECT_EQ(decodeFile(cut, kKey).error(), Error::Truncated);

    // The wrong key decodes, to other text.
    EXPECT_NE(*decodeFile(record, FileKey{1, 1}), "int a 1\n");
}

TEST(TunablesFile, TheKeyComesFromItsOwnLinesOnly)
{
    const KeyRead read = readKey("# comment\nspeaker ab Town Guard\nadjust-key 61 23\r\nadjust-key 300 1\n"
                                 "adjust-key 1\nadjust-keys 1 2\n");
    EXPECT_EQ(read.key, (FileKey{61, 23}));
    EXPECT_EQ(read.badLines, (std::vector<uint32_t>{4, 5}));
    // Without a key line the key is absent, which callers can tell from a key of two zeros.
    EXPECT_FALSE(readKey("speaker ab Guard\n").key.has_value());
}

// Starts each test with one tunable, kept = 7, which no written file contains. Finding it
// afterwards means the table was left alone; missing it means the file took over.
class ClassicTunablesRead : public ::testing::Test {
protected:
    void SetUp() override
    {
        log::setLevel(1);
        ASSERT_TRUE(state.tunables().put("kept", Value::ofInt(7)).ok());
    }
    // The reader is handed just the folder and opens adjust.kdt by itself, so the name here has to
    // match the one it looks for.
    void write(const std::vector<uint8_t>& bytes) { ASSERT_TRUE(files::writeWhole(temp.file("adjust.kdt"), bytes).ok()); }
    void read(std::optional<FileKey> key)
    {
        const Result<files::Dir> folder = files::Dir::open(nullptr, temp.path());
        ASSERT_TRUE(folder.ok());
        rules::readClassicTunables(state, systemIo(), dirHandleOf(*folder), key);
    }
    std::optional<Value> find(std::string_view name) { return state.tunables().find(name); }

    testing::TempDir temp;
    rules::RulesState state;
    log::Capture capture;
};

TEST_F(ClassicTunablesRead, AWholeFileReplacesTheTunables)
{
    write(fileOf({"int grid_mode 2\n"}));
    read(kKey);
    EXPECT_EQ(find("grid_mode")->payload, 2u);
    // The read replaces the table and does not merge into it, so a name the file lacks is gone.
    EXPECT_FALSE(find("kept").has_value());
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(ClassicTunablesRead, ADamagedFileKeepsTheTunablesAndWarns)
{
    std::vector<uint8_t> bytes = fixtures::tunablesRecord("int grid_mode 2\n", kWriterKey);
    const std::vector<uint8_t> second = fixtures::tunablesRecord("int b 2\n", kWriterKey);
    // The first record is whole and holds grid_mode, yet it must not reach the table: a file is
    // applied entirely or not at all.
    bytes.insert(bytes.end(), second.begin(), second.end() - 2);
    write(bytes);
    read(kKey);
    EXPECT_EQ(find("kept")->payload, 7u);
    EXPECT_FALSE(find("grid_mode").has_value());
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"warning: adjust.kdt: Truncated"}));
}

TEST_F(ClassicTunablesRead, WithoutTheKeyOrTheFileNothingChanges)
{
    write(fileOf({"int grid_mode 2\n"}));
    // The file on disk is good, but without a key it is left unread, and no warning is logged.
    read(std::nullopt);
    EXPECT_EQ(find("kept")->payload, 7u);
    std::remove(temp.file("adjust.kdt").c_str());
    // Now the key is there and the file is not, which is just as quiet.
    read(kKey);
    EXPECT_EQ(find("kept")->payload, 7u);
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(ClassicTunablesRead, AFileOverOneMebibyteIsNotRead)
{
    std::vector<uint8_t> bytes = fileOf({"int grid_mode 2\n"});
    // The zeros come after the closing record, where the decoder no longer looks, so nothing but
    // the size, one byte over the limit, can keep this file out.
    bytes.resize(kFileReadLimit + 1, 0);
    write(bytes);
    read(kKey);
    EXPECT_EQ(find("kept")->payload, 7u);
    EXPECT_TRUE(capture.lines().empty());
}

} // namespace
} // namespace qm::tunables
