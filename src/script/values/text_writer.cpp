/*
 * Appends bytes to a string or to a fixed buffer and reports a lack of room as a Status.
 */
#include "script/values/text_writer.h"

#include "platform/result.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace qm {

Status StringWriter::write(std::string_view bytes)
{
    return catchOutOfMemory([&]() -> Status {
        out_.append(bytes);
        return success();
    });
}

Status BufferWriter::write(std::string_view bytes)
{
    // used_ never exceeds the buffer's size, so the subtraction cannot wrap; a refused write
    // copies nothing and leaves used_ alone.
    if (bytes.size() > buffer_.size() - used_) return Error::BufferTooSmall;
    if (!bytes.empty()) std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return success();
}

} // namespace qm
