// The console window TfDownload: shows what the download script writes during an update.
#pragma once

#include <QWidget>
#include <memory>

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

private:
    std::unique_ptr<Ui::TfDownload> ui;
};

extern TfDownload* fDownload;
