// The operating system's file calls that differ between Windows and POSIX systems, which the core
// and the programs use, per platform (osfile_windows.cpp, osfile_posix.cpp). Names are UTF-8
// throughout.
#pragma once

#include <cstdio>
#include <string>

namespace kalvores {

// std::fopen with a UTF-8 name, also where the system's own code page is not UTF-8 (Windows).
// Sets errno and returns nullptr on failure.
std::FILE* OpenFile(const std::string& fileName, const char* mode);

// Pushes what the system holds of an open file to the disk (fsync; FlushFileBuffers on Windows).
// The stream's own buffer must have been flushed. Returns 0, or the errno value of the failure.
int SyncFile(std::FILE* file);

// Creates `fileName` for writing as a new file only, never through a name that is already taken,
// whether by a file, a folder or a link: open(2) with O_CREAT | O_EXCL | O_NOFOLLOW; CreateFileW
// with CREATE_NEW on Windows. Sets errno (EEXIST when the name is taken) and returns nullptr on
// failure. The handle is not inherited by child processes.
std::FILE* CreateNewFile(const std::string& fileName);

// The id of this process, for names of its own.
unsigned long ProcessId();

// Puts `from` in the place of `to` in one step, replacing `to` if it is there: rename(2) and an
// fsync of the folder; MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH on
// Windows, which returns only once the move is on the disk. Returns an empty text, or the
// system's reason for the failure.
std::string MoveReplacing(const std::string& from, const std::string& to);

// Removes a file; quiet when it is not there.
void RemoveFile(const std::string& fileName);

// The system's text for an error code, in the user's language, as UTF-8, without the full stop
// and line end that the system's texts end with (the caller adds its own): a Win32 error code on
// Windows, an errno value elsewhere. "error N" where the system has no text for it.
std::string SystemReason(unsigned long code);

// A UTF-8 text as a console program writes it to its standard output: on Windows in the code
// page of the console (the OEM one, 850 for French settings, where there is no console), in
// which cmd and the program's update console read it; unchanged elsewhere, and where that code
// page is UTF-8. A character that the code page lacks becomes its nearest or "?".
std::string ConsoleText(const std::string& utf8);

}  // namespace kalvores
