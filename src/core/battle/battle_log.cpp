/*
 * Formats battle events as text lines and provides a buffered file to hold them. Each writer
 * builds its whole line in memory and hands it over in one write, with fighter names escaped; a
 * null log makes it do nothing, and running out of memory drops the line without disturbing the
 * battle. BufferedLog collects bytes and passes them to its sink when room runs out, on flush and
 * on destruction. openFromEnvironment leads to openFile, which joins such a buffer to a file.
 */
#include "core/battle/battle_log.h"

#include "platform/env.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qm::battleLog {
namespace {

// Builds the line first: a name's control bytes take four bytes each.
void writeLogText(TextWriter* log, const std::string& line)
{
    if (log != nullptr) (void)log->write(line);
}

void appendLogNumber(std::string& out, int64_t number) { out += std::to_string(number); }

class FileSink final : public LogSink {
public:
    explicit FileSink(files::Descriptor file) : file_(std::move(file)) {}

    // The system may accept only part of the data: if 60 of 100 bytes are taken, the next round
    // offers the remaining 40. An interrupted call is repeated; any other error, or a write of 0
    // bytes, gives up with the rest unwritten.
    bool put(std::string_view bytes) override
    {
        while (!bytes.empty()) {
            const ssize_t written = ::write(file_.fd(), bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(written));
        }
        return true;
    }

private:
    files::Descriptor file_;
};

} // namespace

void explodes(TextWriter* log, std::string_view fighter, std::string_view suffix)
{
    writeLine(log, {plain("  "), name(fighter), plain(" explodes"), plain(suffix), plain("\n")});
}

void write(TextWriter* log, const BattleLogLine& line)
{
    if (log == nullptr) return;
    try {
        std::string text = "  ";
        // Written as it stands, unlike the name, so it must not contain a line break. Values 12
        // and 7 end the line with "12 -> 7".
        text += line.what;
        text += ' ';
        text::appendEscaped(text, line.name, true);
        text += ": ";
        appendLogNumber(text, line.before);
        text += " -> ";
        appendLogNumber(text, line.after);
        text += '\n';
        writeLogText(log, text);
    } catch (const std::bad_alloc&) {
        // The log loses the line; the battle goes on.
    }
}

void writePush(TextWriter* log, int32_t turn, std::string_view pusher, std::string_view pushed)
{
    if (log == nullptr) return;
    try {
        std::string text = "turn ";
        appendLogNumber(text, turn);
        text += ": ";
        text::appendEscaped(text, pusher, true);
        text += " pushes ";
        text::appendEscaped(text, pushed, true);
        text += '\n';
        writeLogText(log, text);
    } catch (const std::bad_alloc&) {
        // The log loses the line.
    }
}

void writeMedicine(TextWriter* log, int32_t turn, std::string_view user, std::string_view target,
                   std::string_view item, std::string_view word, int32_t heal, int32_t bonus)
{
    if (log == nullptr) return;
    try {
        std::string text = "turn ";
        appendLogNumber(text, turn);
        text += ": ";
        text::appendEscaped(text, user, true);
        text += " gives ";
        text::appendEscaped(text, target, true);
        text += ' ';
        text::appendEscaped(text, item, true);
        text += ": ";
        text += word;
        text += " +";
        // Heal and bonus stay separate, so 30 and 5 read as +30+5 and not as their sum.
        appendLogNumber(text, heal);
        text += '+';
        appendLogNumber(text, bonus);
        text += '\n';
        writeLogText(log, text);
    } catch (const std::bad_alloc&) {
        // The log loses the line.
    }
}

void writeLine(TextWriter* log, std::initializer_list<Piece> pieces)
{
    if (log == nullptr) return;
    try {
        std::string text;
        for (const Piece& piece : pieces) {
            if (piece.name) text::appendEscaped(text, piece.text, true);
            else text += piece.text;
        }
        writeLogText(log, text);
    } catch (const std::bad_alloc&) {
        // The log loses the line.
    }
}

BufferedLog::BufferedLog(std::unique_ptr<LogSink> sink)
    : sink_(std::move(sink)), buffer_(std::make_unique<char[]>(kCapacity))
{
}

// The sink is a member and still exists while this body runs, so the last buffered bytes can reach
// it.
BufferedLog::~BufferedLog() { flush(); }

bool BufferedLog::drain()
{
    const bool drained = used_ == 0 || sink_->put({buffer_.get(), used_});
    // Emptied even when the sink failed: those bytes are given up, and the buffer can take new
    // text instead of staying full.
    used_ = 0;
    return drained;
}

Status BufferedLog::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        // Drains only when the buffer is full and more bytes wait, so an exactly filled buffer
        // stays until the next write or flush.
        if (used_ == kCapacity && !drain()) {
            // The rest of this line is lost; a following line starts clean.
            const size_t end = bytes.find('\n');
            if (end == std::string_view::npos) return success();
            bytes.remove_prefix(end + 1);
            continue;
        }
        // With 10 bytes free and 25 to store, 10 are copied now and the other 15 after the drain,
        // so a line may be split between two sink calls.
        const size_t room = std::min(kCapacity - used_, bytes.size());
        std::memcpy(buffer_.get() + used_, bytes.data(), room);
        used_ += room;
        bytes.remove_prefix(room);
    }
    return success();
}

void BufferedLog::flush() { (void)drain(); }

std::unique_ptr<BufferedLog> openFile(std::string_view path)
{
    // open needs a terminating zero, which a string_view does not promise.
    const std::string name(path);
    int fd = -1;
    do {
        // O_TRUNC discards the content of an existing file. With O_NONBLOCK, opening a FIFO that
        // has no reader fails at once instead of hanging the game.
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        std::string line = "battle log ";
        text::appendEscaped(line, path);
        line += ": ";
        line += errorName(files::fromErrno(errno));
        log::warn(line);
        return nullptr;
    }
    // Writes block again: only the open must not wait on a FIFO.
    const int flags = ::fcntl(fd, F_GETFL);
    // If the flag stayed on, a full pipe would make a write fail with EAGAIN, which the sink
    // reports as failure, and the buffered text would be lost.
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return std::make_unique<BufferedLog>(std::make_unique<FileSink>(files::Descriptor(fd)));
}

std::unique_ptr<BufferedLog> openFromEnvironment()
{
    const std::optional<std::string_view> path = env::nonEmpty("QUILLMOOR_BATTLE_LOG");
    // Null here means logging is off, and openFile also gives null when it fails; the line writers
    // accept either.
    if (!path) return nullptr;
    return openFile(*path);
}

} // namespace qm::battleLog
