#pragma once
// A file the program makes as a whole (a PDF, a PNG), every write and the close checked.
#include <string>
#include <string_view>

namespace platform {

// Writes `bytes` as the whole file `path` (native). On failure answers false with "Can't write
// file: PATH: REASON" (UTF-8, the system's reason) in `error`; a regular file that was written
// in part is removed, so no cut file looks complete.
bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error);

// Writes every byte to `fd`, through short writes and interruptions; 0, or the errno of the
// write that failed.
int WriteAll(int fd, std::string_view bytes);
// "Can't write file: NAME: " and the system's text for `error`.
std::string WriteFailure(const std::string& name, int error);

}  // namespace platform
