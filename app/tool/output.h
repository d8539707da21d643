#pragma once
// What the commands write, every write and the final close checked (files they make as a whole
// through platform::WriteOutputFile): a command that could not write all it meant to fails
// (exit 1, the file named with the system's reason), and leaves no cut output behind.
#include <string>
#include <string_view>

#include "platform/output_file.h"

namespace pagivox::tool {

// Remembers where standard output stands before a command writes anything, so a failure can
// take back what the command wrote. Called once, first thing.
void StartOutput();

// Writes to standard output. After a failed write later ones are dropped; the failure is kept
// for FinishOutput.
void WriteOut(std::string_view bytes);

// Writes a whole output: to standard output for "-", else to the file Name (made as a whole,
// platform::WriteOutputFile). Returns 0, or 1 with the reason on stderr when the file could not
// be written (standard output is checked by FinishOutput).
int WriteWhole(const std::string& Name, std::string_view bytes);

// Ends standard output: what is buffered is written and the stream closed. When a write or the
// close failed: "Can't write file: NAME: REASON" on stderr, a regular file cut back to where it
// stood at StartOutput (so earlier contents stay and nothing of this command's is left), and 1.
// Otherwise `status`.
int FinishOutput(int status);

}  // namespace pagivox::tool
