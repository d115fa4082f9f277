// The command interpreter of the update and the command it is fed, per platform.
#pragma once

#include <QByteArray>
#include <string>
#include <string_view>

class QProcess;

// Sets up the child process: the interpreter with no arguments, pipes on its standard streams
// (standard error joined to standard output, in order), a hidden window, and the program's
// working folder and environment.
void ConfigureCommandProcess(QProcess& process);

// The bytes written to the interpreter at every update.
QByteArray DownloadCommand();

// Turns what the interpreter writes into UTF-8 for the console. On Windows cmd and the programs
// it runs write in the console's code page (the OEM one, 850 for French settings), not UTF-8;
// elsewhere the bytes are UTF-8 already and pass unchanged. ASCII stays ASCII either way, so the
// markers are found in the decoded text as in the bytes.
class TConsoleDecoder final {
public:
    void Reset() { m_lead.clear(); }
    // The decoded text of `bytes`; a double-byte character cut between two reads is completed by
    // the next call. The view stays valid until the next call.
    std::string_view Decode(std::string_view bytes);

private:
    std::string m_lead;  // the first byte of a double-byte character, held for the next read
    std::string m_text;
};
// The file name of the download script that the command runs, in the program's working folder.
const char* DownloadScriptName();

// Whether the program is drawn at each screen's own density, so that Qt knows every screen's
// scale and tells it when a window goes to a screen of another one. On Windows that is the
// per-monitor awareness that Qt declares at its start (unless the program's manifest declares
// one); elsewhere Qt scales each screen itself.
bool PerMonitorDpiAware();
