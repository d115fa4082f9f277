// The console window TfDownload: shows what the download script writes during an update.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "core/console.h"

namespace Ui {
class TfDownload;
}

class TfDownload final : public QWidget {
    Q_OBJECT

public:
    explicit TfDownload(QWidget* parent = nullptr);
    ~TfDownload() override;

    Ui::TfDownload& Form() { return *ui; }

    void btCloseClick();

    // Appends output at the end of memoCmd, continuing its last line; the view follows the end
    // when it was there.
    void AppendOutput(const std::string& text);
    // The text of memoCmd, UTF-8, its lines joined by line ends.
    std::string ConsoleText() const;
    // Empties memoCmd for a new update.
    void ClearConsole();
    // The marker test of the lines of memoCmd that changed (output, typing) since the last call
    // or ClearConsole: together, the calls test every line that memoCmd has held.
    kalvores::TMarkers TakeConsoleMarkers();

private:
    void TestChangedLines(int position, int added);

    std::unique_ptr<Ui::TfDownload> ui;
    kalvores::TMarkers m_changedMarkers;
};

extern TfDownload* fDownload;
