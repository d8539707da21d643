// The reference for the tool's start-up: a C++ program that starts, prints a line and ends, built
// with the same flags as the tool.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    const std::string line = argc > 1 ? argv[1] : "hello";
    std::puts(line.c_str());
    return 0;
}
