// The help window TfHelp with its fixed text, and the text of the About box.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

namespace Ui {
class TfHelp;
}

class TfHelp final : public QWidget {
    Q_OBJECT

public:
    explicit TfHelp(QWidget* parent = nullptr);
    ~TfHelp() override;

    Ui::TfHelp& Form() { return *ui; }

    void btCloseClick();

private:
    std::unique_ptr<Ui::TfHelp> ui;
};

extern TfHelp* fHelp;

inline constexpr const char* kAboutCaption = "About \"Kalvores\"";
std::string AboutText();
