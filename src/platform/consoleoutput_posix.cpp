// kalvores-update's output on POSIX systems: the UTF-8 bytes as they are.
#include "platform/consoleoutput.h"

#include <cstdio>

void WriteOutput(TOutputStream stream, const std::string& utf8) {
    std::FILE* file = stream == TOutputStream::Output ? stdout : stderr;
    std::fwrite(utf8.data(), 1, utf8.size(), file);
    std::fflush(file);
}

const char* ConsoleHelp() { return ""; }
