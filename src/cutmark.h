// The mark of a figure cut at the end of a line edit: an ellipsis after the last character that
// fits with it, so that the beginning that shows is not read as the whole figure.
#pragma once

#include <QObject>
#include <QRect>

class QLabel;
class QLineEdit;

// Lives as a child of its box. The box's text itself stays whole: its tool tip, what is
// selected and copied. While the box has the focus, the text scrolls as in any box and the mark
// is away.
class TCutMark final : public QObject {
public:
    explicit TCutMark(QLineEdit* box);

    // Takes the mark away, so that the box has its whole room again.
    void Clear();
    // Marks the box's text, drawn from its beginning in `textArea` (the box's coordinates), if it
    // is wider than that area.
    void Update(const QRect& textArea);

    bool IsShown() const;
    // How many characters of the text show before the mark (the whole text when unmarked).
    int ShownLength() const { return m_shown; }

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Show();

    QLineEdit* m_box;
    QLabel* m_mark;
    QRect m_area;
    int m_shown = 0;
    bool m_cut = false;
};
