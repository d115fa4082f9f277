// The console window.
#include "consolewindow.h"

#include <QKeySequence>
#include <QPalette>
#include <QScrollBar>
#include <QShortcut>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextDocument>
#include <string_view>
#include <utility>

#include "dialogs.h"
#include "fonts.h"
#include "handlers.h"
#include "placement.h"
#include "ui_consolewindow.h"

TfDownload* fDownload = nullptr;

TfDownload::TfDownload(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TfDownload>()) {
    KnownAsWindowToScreenReaders(this);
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
    // A flood of output must not grow the memo or its undo history without end: AppendOutput
    // keeps its last kConsoleLines lines.
    memo->setUndoRedoEnabled(false);

    BindHandler(ui->btClose, &QPushButton::clicked, this, &TfDownload::btCloseClick);
    connect(memo->document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { TestChangedLines(position, added); });
    // Esc closes the console as "Fermer" does, also while the focus is in its text.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &TfDownload::btCloseClick);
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
    // The oldest lines go. (The memo's own limit would move a cursor over them line by line,
    // laying each out for the screen: seconds for lines of 16 KB.)
    QTextDocument* document = memo->document();
    if (const int over = document->blockCount() - kalvores::kConsoleLines; over > 0) {
        QTextCursor top(document);
        top.setPosition(document->findBlockByNumber(over).position(), QTextCursor::KeepAnchor);
        top.removeSelectedText();
    }
    if (following) bar->setValue(bar->maximum());
}

std::string TfDownload::ConsoleText() const {
    // Raw, so that the text is the memo's own (no-break spaces stay what they are).
    QString text = ui->memoCmd->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text.toUtf8().toStdString();
}

void TfDownload::ClearConsole() {
    ui->memoCmd->clear();
    m_changedMarkers = {};
}

void TfDownload::TestChangedLines(int position, int added) {
    // The lines that hold the change: neither marker holds a line end, so no other line can
    // have gained or lost one. (Lines dropped at the top past the memo's limit leave the first
    // remaining line to test, unchanged.)
    const QTextDocument* document = ui->memoCmd->document();
    const QTextBlock last = document->findBlock(position + added);
    for (QTextBlock block = document->findBlock(position); block.isValid(); block = block.next()) {
        const QByteArray text = block.text().toUtf8();
        m_changedMarkers.Add(
            kalvores::TestMarkers(std::string_view(text.constData(), static_cast<std::size_t>(text.size()))));
        if (block == last) break;
    }
}

kalvores::TMarkers TfDownload::TakeConsoleMarkers() { return std::exchange(m_changedMarkers, {}); }
