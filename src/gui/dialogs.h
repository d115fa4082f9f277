// The one seam through which every dialog of the program goes: the message dialog (caption,
// text, kind, OK) and the default error report (OK and Abort). The program installs the
// QMessageBox forms; tests install recorders that answer at once.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <stdexcept>
#include <string_view>

#include "core/messages.h"

class QFont;
class QMessageBox;
class QString;
class QWidget;

enum class TReportAnswer { Ok, Abort };

struct TDialogs {
    // `parent` is the window that the dialog belongs to; none: the active window, as for a
    // command of the window the user works in.
    std::function<void(const std::string& caption, const std::string& text, kalvores::TMsgKind kind, QWidget* parent)>
        message;
    std::function<TReportAnswer(const std::string& title, const std::string& text)> errorReport;
    std::function<void()> abortProgram;  // Abort in the error report: ends the program at once
};

// The installed dialogs; at start the QMessageBox forms.
TDialogs& Dialogs();

void ShowMessage(const std::string& caption, const std::string& text, kalvores::TMsgKind kind,
                 QWidget* parent = nullptr);

// The message dialog as the program shows it: the text exactly as given, wrapped so that no
// address (a word holding "://") is broken across two lines; the box is made wider for that.
// The buttons of these boxes read as the program has always named them, "OK" and "Abort", also
// where Qt's own texts are translated.
std::unique_ptr<QMessageBox> MakeMessageBox(const std::string& caption, const std::string& text,
                                            kalvores::TMsgKind kind, QWidget* parent);
// The default error report as the program shows it: the title and text as given, the buttons OK
// (the default) and Abort.
std::unique_ptr<QMessageBox> MakeErrorReportBox(const std::string& title, const std::string& text, QWidget* parent);
// The smallest width, from `width` on, at which the wrapped lines of `text` in `font` break no
// address; `width` itself when none within an address's width more does.
int WidthKeepingAddressesWhole(const QString& text, const QFont& font, int width);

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
