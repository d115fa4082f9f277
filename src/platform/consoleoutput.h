// Where kalvores-update's lines go, per platform (consoleoutput_windows.cpp,
// consoleoutput_posix.cpp).
#pragma once

#include <string>

enum class TOutputStream { Output, Error };

// Writes a UTF-8 text to the program's standard output or error, unbuffered. On Windows a console
// gets it through the console's own Unicode call, so that every character shows as it is; a pipe
// or a file gets it in the console's code page (the OEM one where there is no console), as cmd
// and the programs it runs write. A program built for the Windows subsystem that was given no
// handle writes to the console of the process that started it, where there is one, and
// otherwise nowhere. Elsewhere the bytes go out as they are.
void WriteOutput(TOutputStream stream, const std::string& utf8);

// What the help says of the console on this platform, in French; empty where there is nothing
// to say.
const char* ConsoleHelp();
