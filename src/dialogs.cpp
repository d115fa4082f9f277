// The dialog seam and its QMessageBox forms.
#include "dialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdlib>
#include <stdexcept>

namespace {

QMessageBox::Icon IconOf(kalvores::TMsgKind kind) {
    switch (kind) {
        case kalvores::TMsgKind::Warning: return QMessageBox::Warning;
        case kalvores::TMsgKind::Error: return QMessageBox::Critical;
        case kalvores::TMsgKind::Information: return QMessageBox::Information;
    }
    // Reached only by a kind that no case above names; its box then shows no icon.
    return QMessageBox::NoIcon;
}

TDialogs QtDialogs() {
    TDialogs d;
    d.message = [](const std::string& caption, const std::string& text, kalvores::TMsgKind kind) {
        // With no active window the parent is null and the box stands on its own.
        QMessageBox box(IconOf(kind), QString::fromStdString(caption), QString::fromStdString(KeepAddressesWhole(text)),
                        QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    };
    d.errorReport = [](const std::string& title, const std::string& text) {
        QMessageBox box(QMessageBox::Critical, QString::fromStdString(title), QString::fromStdString(text),
                        QMessageBox::Ok | QMessageBox::Abort, QApplication::activeWindow());
        // Enter presses OK, so a hasty key goes on with the program instead of ending it.
        box.setDefaultButton(QMessageBox::Ok);
        return box.exec() == QMessageBox::Abort ? TReportAnswer::Abort : TReportAnswer::Ok;
    };
    // _Exit runs no destructors or atexit handlers, so nothing more of the program's own clean-up
    // happens after Abort.
    d.abortProgram = [] { std::_Exit(EXIT_FAILURE); };
    return d;
}

// The application's title: the program file's name without folder and extension.
std::string ApplicationTitle() {
    const QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    // Only the last extension goes: "a.b.exe" gives "a.b". An empty path gives an empty name,
    // hence the fallback below.
    const QString name = QFileInfo(path).completeBaseName();
    return name.isEmpty() ? std::string("kalvores") : name.toStdString();
}

}  // namespace

// Built at the first call and handed out by reference, so a form assigned through it serves every
// later caller.
TDialogs& Dialogs() {
    static TDialogs dialogs = QtDialogs();
    return dialogs;
}

void ShowMessage(const std::string& caption, const std::string& text, kalvores::TMsgKind kind) {
    Dialogs().message(caption, text, kind);
}

std::string KeepAddressesWhole(std::string_view text) {
    constexpr std::string_view kWordJoiner = "\u2060";
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::string shown;
    shown.reserve(text.size());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && !isBlank(text[end])) ++end;
        // Empty when the text begins with a blank; the blanks' loop below still moves on, so each
        // pass advances.
        const std::string_view word = text.substr(start, end - start);
        if (word.find("://") == std::string_view::npos) {
            shown += word;
        } else {
            for (std::size_t i = 0; i < word.size(); ++i) {
                // Between characters only: never before a UTF-8 continuation byte.
                const bool continuation = (static_cast<unsigned char>(word[i]) & 0xC0) == 0x80;
                if (i > 0 && !continuation) shown += kWordJoiner;
                shown += word[i];
            }
        }
        while (end < text.size() && isBlank(text[end])) shown += text[end++];
        start = end;
    }
    return shown;
}

std::string ErrorReportText(std::string_view message) {
    std::string text = kalvores::AsSentence(message);
    // The button names here must match those that errorReport offers.
    text += "\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.";
    return text;
}

// RunGuarded calls this from its handlers and is noexcept, so an exception leaving here would
// terminate the program. Building the title and text allocates too, hence their place inside the
// try.
void ReportError(const std::exception& error) {
    try {
        if (Dialogs().errorReport(ApplicationTitle(), ErrorReportText(error.what())) == TReportAnswer::Abort) {
            // If the installed form returns, as a recorder may, control goes back to the caller as
            // after OK.
            Dialogs().abortProgram();
        }
    } catch (...) {
        // The report itself failed (out of memory, say): there is nobody left to tell.
        std::_Exit(EXIT_FAILURE);
    }
}
