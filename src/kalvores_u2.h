// The console window TfDownload: shows what the download script writes during an update.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "console.h"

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
    // The marker test of every line of memoCmd.
    kalvores::TMarkers ConsoleMarkers() const;
    // Whether memoCmd's text has changed (output, clearing, typing) since the last call.
    bool TakeConsoleChanged();

private:
    std::unique_ptr<Ui::TfDownload> ui;
    bool m_consoleChanged = true;
};

extern TfDownload* fDownload;
