#pragma once
// The tool's private folder: where the program on the path finds the Qt program and the modules
// that came with it; the reader, installed beside it, loads its import from there too. It is a
// fixed place beside the running program (the folder CMake puts them in, relative to the
// program's own; ../libexec/pagivox when installed), never looked up on PATH or taken from the
// environment or the arguments.
#include <string>

namespace pagivox::tool {

// The path of `file` in the private folder; empty when the running program cannot be found.
std::string PrivateFile(const char* file);

// The table a module of the private folder answers from its entry `entry`, the module loaded once
// and kept to the end (what it made, pictures with their pixels, is freed by its code). A tool
// whose module is missing or broken is not installed whole: it says so and exits with 1.
const void* LoadPrivateModule(const char* file, const char* entry);

// The same for a program that goes on without the module (the reader): none when it cannot be
// loaded, with `why` set to what the tool says ("can't load PATH: …").
const void* TryLoadPrivateModule(const char* file, const char* entry, std::string& why);

}  // namespace pagivox::tool
