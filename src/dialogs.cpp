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
    return QMessageBox::NoIcon;
}

TDialogs QtDialogs() {
    TDialogs d;
    d.message = [](const std::string& caption, const std::string& text, kalvores::TMsgKind kind) {
        QMessageBox box(IconOf(kind), QString::fromStdString(caption), QString::fromStdString(text),
                        QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    };
    d.errorReport = [](const std::string& title, const std::string& text) {
        QMessageBox box(QMessageBox::Critical, QString::fromStdString(title), QString::fromStdString(text),
                        QMessageBox::Ok | QMessageBox::Abort, QApplication::activeWindow());
        box.setDefaultButton(QMessageBox::Ok);
        return box.exec() == QMessageBox::Abort ? TReportAnswer::Abort : TReportAnswer::Ok;
    };
    d.abortProgram = [] { std::_Exit(EXIT_FAILURE); };
    return d;
}

// The application's title: the program file's name without folder and extension.
std::string ApplicationTitle() {
    const QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    const QString name = QFileInfo(path).completeBaseName();
    return name.isEmpty() ? std::string("kalvores") : name.toStdString();
}

}  // namespace

TDialogs& Dialogs() {
    static TDialogs dialogs = QtDialogs();
    return dialogs;
}

void ShowMessage(const std::string& caption, const std::string& text, kalvores::TMsgKind kind) {
    Dialogs().message(caption, text, kind);
}

std::string ErrorReportText(std::string_view message) {
    std::string text = kalvores::AsSentence(message);
    text += "\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.";
    return text;
}

void ReportError(const std::exception& error) {
    try {
        if (Dialogs().errorReport(ApplicationTitle(), ErrorReportText(error.what())) == TReportAnswer::Abort) {
            Dialogs().abortProgram();
        }
    } catch (...) {
        // The report itself failed (out of memory, say): there is nobody left to tell.
        std::_Exit(EXIT_FAILURE);
    }
}
