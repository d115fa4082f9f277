// The help window TfHelp, which holds the fixed help text of its layout, and the About text.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

namespace Ui {
class TfHelp;
}

// A plain, non-modal window: the read-only help text and "Fermer". Closing it only hides it.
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
// The text of the About box: the description, an empty line (two CR), the version line.
std::string AboutText();
