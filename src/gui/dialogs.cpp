// The dialog seam and its QMessageBox forms.
#include "dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTextLayout>
#include <QTextOption>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

QMessageBox::Icon IconOf(kalvores::TMsgKind kind) {
    switch (kind) {
        case kalvores::TMsgKind::Warning: return QMessageBox::Warning;
        case kalvores::TMsgKind::Error: return QMessageBox::Critical;
        case kalvores::TMsgKind::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// The spans of the addresses in one paragraph: each run of non-blank characters holding "://",
// with the brackets and stops around it.
std::vector<std::pair<qsizetype, qsizetype>> AddressSpans(const QString& paragraph) {
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    qsizetype start = 0;
    while (start < paragraph.size()) {
        while (start < paragraph.size() && paragraph[start].isSpace()) ++start;
        qsizetype end = start;
        while (end < paragraph.size() && !paragraph[end].isSpace()) ++end;
        if (paragraph.mid(start, end - start).contains(QLatin1String("://"))) spans.emplace_back(start, end);
        start = end;
    }
    return spans;
}

// Whether wrapping `paragraph` at `width`, as a word-wrapped label does, starts a line inside an
// address.
bool BreaksAnAddress(const QString& paragraph, const std::vector<std::pair<qsizetype, qsizetype>>& spans,
                     const QFont& font, int width) {
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    bool breaks = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        for (const auto& [from, to] : spans) breaks = breaks || (line.textStart() > from && line.textStart() < to);
    }
    layout.endLayout();
    return breaks;
}

// A message box that, once laid out, widens its text where the wrapping would break an address.
class TMessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);  // fixes the size and the wrapping
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (label == nullptr || !label->wordWrap()) return;
        const int width = label->contentsRect().width();
        const int wider = WidthKeepingAddressesWhole(label->text(), label->font(), width);
        // As the label's minimum, the width holds each time the box works out its size again (it
        // does on every layout request), and the box is then just wide enough for it.
        if (wider > width) label->setMinimumWidth(label->width() + wider - width);
    }
};

// The standard buttons' names as this program gives them: Qt's own would follow its translation
// ("Abandonner" in French).
void NameButton(QMessageBox& box, QMessageBox::StandardButton which, const char* text) {
    if (QAbstractButton* button = box.button(which)) button->setText(QString::fromLatin1(text));
}

TDialogs QtDialogs() {
    TDialogs d;
    d.message = [](const std::string& caption, const std::string& text, kalvores::TMsgKind kind, QWidget* parent) {
        MakeMessageBox(caption, text, kind, parent != nullptr ? parent : QApplication::activeWindow())->exec();
    };
    d.errorReport = [](const std::string& title, const std::string& text) {
        return MakeErrorReportBox(title, text, QApplication::activeWindow())->exec() == QMessageBox::Abort
                   ? TReportAnswer::Abort
                   : TReportAnswer::Ok;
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

void ShowMessage(const std::string& caption, const std::string& text, kalvores::TMsgKind kind, QWidget* parent) {
    Dialogs().message(caption, text, kind, parent);
}

std::unique_ptr<QMessageBox> MakeMessageBox(const std::string& caption, const std::string& text,
                                            kalvores::TMsgKind kind, QWidget* parent) {
    auto box = std::make_unique<TMessageBox>(IconOf(kind), QString::fromStdString(caption),
                                             QString::fromStdString(text), QMessageBox::Ok, parent);
    NameButton(*box, QMessageBox::Ok, "OK");
    return box;
}

std::unique_ptr<QMessageBox> MakeErrorReportBox(const std::string& title, const std::string& text, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QString::fromStdString(title),
                                             QString::fromStdString(text), QMessageBox::Ok | QMessageBox::Abort, parent);
    box->setDefaultButton(QMessageBox::Ok);
    NameButton(*box, QMessageBox::Ok, "OK");
    NameButton(*box, QMessageBox::Abort, "Abort");
    return box;
}

int WidthKeepingAddressesWhole(const QString& text, const QFont& font, int width) {
    // The label wraps each paragraph (between line ends) on its own.
    int wanted = width;
    for (const QString& paragraph : text.split(QRegularExpression(QStringLiteral("[\\r\\n]")))) {
        const auto spans = AddressSpans(paragraph);
        if (spans.empty()) continue;
        // A line as wide as the paragraph up to the end of its last address breaks none of them.
        const int most = width + QFontMetrics(font).horizontalAdvance(paragraph.left(spans.back().second)) + 1;
        int fits = wanted;
        while (fits < most && BreaksAnAddress(paragraph, spans, font, fits)) ++fits;
        if (fits < most) wanted = fits;
    }
    return wanted;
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
