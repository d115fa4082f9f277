// The console window.
#include "kalvores_u2.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeySequence>
#include <QPalette>
#include <QScrollBar>
#include <QShortcut>
#include <QTextCursor>
#include <QTextDocument>
#include <string_view>
#include <utility>

#include "dialogs.h"
#include "fonts.h"
#include "placement.h"
#include "ui_kalvores_u2.h"

TfDownload* fDownload = nullptr;

namespace {

// As the help window: a window for a screen reader, not the client area Qt makes of a plain widget.
QAccessibleInterface* ConsoleWindowInterface(const QString& className, QObject* object) {
    if (className != QLatin1String("TfDownload") || !object->isWidgetType()) return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

}  // namespace

TfDownload::TfDownload(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TfDownload>()) {
    static const bool windowRole = (QAccessible::installFactory(&ConsoleWindowInterface), true);
    (void)windowRole;
    ui->setupUi(this);
    // No buttons in the title bar; a fixed border.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(size());
    KeepInsideScreen(this, {687, 156});  // uic sets only the size of a top-level window
    setAttribute(Qt::WA_QuitOnClose, false);

    // Pixel font heights cannot be written in a .ui file.
    ui->Label1->setFont(SizedFont(17));

    // The console look: white fixed-pitch text on the dark desktop colour of the classic console.
    QPlainTextEdit* memo = ui->memoCmd;
    memo->setFont(FixedFont(15));
    QPalette palette = memo->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::black);
        palette.setColor(group, QPalette::Text, Qt::white);
    }
    memo->setPalette(palette);
    // A flood of output must not grow the memo or its undo history without end.
    memo->setUndoRedoEnabled(false);
    memo->setMaximumBlockCount(kalvores::kConsoleLines);

    connect(ui->btClose, &QPushButton::clicked, this, &TfDownload::btCloseClick);
    // Esc closes the console as "Fermer" does, also while the focus is in its text.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &TfDownload::btCloseClick);
    connect(memo, &QPlainTextEdit::textChanged, this, [this] { m_consoleChanged = true; });
}

TfDownload::~TfDownload() = default;

void TfDownload::btCloseClick() {
    RunGuarded([&] { close(); });
}

void TfDownload::AppendOutput(const std::string& text) {
    if (text.empty()) return;
    QPlainTextEdit* memo = ui->memoCmd;
    QScrollBar* bar = memo->verticalScrollBar();
    const bool following = bar->value() == bar->maximum();
    QTextCursor end(memo->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    if (following) bar->setValue(bar->maximum());
}

std::string TfDownload::ConsoleText() const {
    // Raw, so that the text is the memo's own (no-break spaces stay what they are).
    QString text = ui->memoCmd->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text.toUtf8().toStdString();
}

kalvores::TMarkers TfDownload::ConsoleMarkers() const {
    // The lines as one text, still parted by the memo's block separators: neither marker holds
    // one, so this is the test of each line.
    const QByteArray text = ui->memoCmd->document()->toRawText().toUtf8();
    return kalvores::TestMarkers(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

bool TfDownload::TakeConsoleChanged() { return std::exchange(m_consoleChanged, false); }
