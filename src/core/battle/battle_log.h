// The battle log: an optional text trace of how scripts changed the
// battle's numbers, and of a few actions. Every writer does nothing without
// a log; names are written with their control bytes as \xNN.
#pragma once

#include "platform/result.h"
#include "script/values/text_writer.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace qm::battleLog {

// A hook's answer that changed a value.
struct BattleLogLine {
    std::string_view what;  // the hook's method name
    std::string_view name;  // the object it was raised on
    int32_t before = 0;
    int32_t after = 0;
};

// "  <what> <name>: <before> -> <after>" and a line end.
void write(TextWriter* log, const BattleLogLine& line);
// "turn <turn>: <pusher> pushes <pushed>" and a line end.
void writePush(TextWriter* log, int32_t turn, std::string_view pusher, std::string_view pushed);
// "turn <turn>: <user> gives <target> <item>: <word> +<heal>+<bonus>" and a line end.
void writeMedicine(TextWriter* log, int32_t turn, std::string_view user, std::string_view target,
                   std::string_view item, std::string_view word, int32_t heal, int32_t bonus);

// "  <fighter> explodes<suffix>" and a line end.
void explodes(TextWriter* log, std::string_view fighter, std::string_view suffix);

// A piece of a free-form line: plain text as it stands, or a name escaped.
struct Piece {
    std::string_view text;
    bool name = false;
};
inline Piece name(std::string_view text) { return {text, true}; }
inline Piece plain(std::string_view text) { return {text, false}; }
// The pieces in order; the caller ends the line with a plain "\n".
void writeLine(TextWriter* log, std::initializer_list<Piece> pieces);

// Where the bytes of a file log go: a sink whose drain may fail.
class LogSink {
public:
    virtual ~LogSink() = default;
    // Writes all the bytes or fails.
    virtual bool put(std::string_view bytes) = 0;
};

// A buffered writer: bytes are copied into its buffer while they fit and
// the buffer is drained when full and by `flush`. A failed drain loses the
// buffer and the rest of the line being written; the writer goes on.
class BufferedLog final : public TextWriter {
public:
    static constexpr size_t kCapacity = 4096;

    explicit BufferedLog(std::unique_ptr<LogSink> sink);
    ~BufferedLog() override;
    BufferedLog(const BufferedLog&) = delete;
    BufferedLog& operator=(const BufferedLog&) = delete;

    // Never fails: a lost line is not the battle's concern.
    Status write(std::string_view bytes) override;
    void flush();

private:
    bool drain();

    std::unique_ptr<LogSink> sink_;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
};

// The log of the run named by the environment variable QUILLMOOR_BATTLE_LOG:
// none when it is not set or empty; the file is truncated when opened. A
// file that cannot be opened warns once ("battle log <path>: <error name>")
// and gives none.
std::unique_ptr<BufferedLog> openFromEnvironment();
// The same for a path.
std::unique_ptr<BufferedLog> openFile(std::string_view path);

} // namespace qm::battleLog
