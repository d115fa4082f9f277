// The one seam through which every dialog of the program goes: the message dialog (caption,
// text, kind, OK) and the default error report (OK and Abort). The program installs the
// QMessageBox forms; tests install recorders that answer at once.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <stdexcept>
#include <string_view>

#include "messages.h"

enum class TReportAnswer { Ok, Abort };

struct TDialogs {
    std::function<void(const std::string& caption, const std::string& text, kalvores::TMsgKind kind)> message;
    std::function<TReportAnswer(const std::string& title, const std::string& text)> errorReport;
    std::function<void()> abortProgram;  // Abort in the error report: ends the program at once
};

// The installed dialogs; at start the QMessageBox forms.
TDialogs& Dialogs();

void ShowMessage(const std::string& caption, const std::string& text, kalvores::TMsgKind kind);

// The text as the message dialog shows it: an address (a word holding "://") is joined into one
// piece with word joiners, so that the wrapping of the lines never breaks it.
std::string KeepAddressesWhole(std::string_view text);

// The text of the default error report for an error message.
std::string ErrorReportText(std::string_view message);
// Shows the default error report for `error`; Abort ends the program.
void ReportError(const std::exception& error);

// Runs a handler's body; an error it raises becomes the default error report, so that no
// exception ever reaches Qt's event loop.
template <typename F>
void RunGuarded(F&& body) noexcept {
    try {
        body();
    } catch (const std::exception& error) {
        ReportError(error);
    } catch (...) {
        ReportError(std::runtime_error("Unknown error"));
    }
}

// IMessages for the core, forwarding to the installed message dialog.
class TSeamMessages : public kalvores::IMessages {
public:
    void ShowMessage(const std::string& caption, const std::string& text, kalvores::TMsgKind kind) override {
        ::ShowMessage(caption, text, kind);
    }
};
