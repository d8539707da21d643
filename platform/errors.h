#pragma once
// The exception classes of the system. Engine code throws them; forms catch what they handle and
// the application object shows the rest in a warning box.
#include <stdexcept>
#include <string>

namespace platform {

class EPagivoxError : public std::runtime_error {
public:
    explicit EPagivoxError(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A file could not be found, read or written ("Can't locate file: " + name).
class EInOutError : public EPagivoxError {
    using EPagivoxError::EPagivoxError;
};
// The HTML source cannot be read to its end ("Open Comment at End of HTML File").
class EParseError : public EPagivoxError {
    using EPagivoxError::EPagivoxError;
};
// A block cannot be laid out ("Table has too many Columns").
class EProcessError : public EPagivoxError {
    using EPagivoxError::EPagivoxError;
};
// A text is not a number ("'%s' is not a valid integer value").
class EConvertError : public EPagivoxError {
    using EPagivoxError::EPagivoxError;
};

}  // namespace platform
