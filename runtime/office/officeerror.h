// Error codes that the office writers put on the thread's error status, with a sentence for
// the user as its text. The previewer's writer windows show "Error Creating File" for any of them.
#pragma once

namespace rt::office {

enum class OfficeError : int {
    None = 0,
    ReadFailed = 2,        // the rendered PDF could not be read
    WriteFailed = 3,       // the file could not be written
    ProtectionFailed = 4,  // the password or permissions could not be applied; nothing written
};

} // namespace rt::office
