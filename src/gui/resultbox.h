// The result box of the conversion panel: a read-only line edit that draws its figure whole, in a
// smaller size of its face where it must, and a figure too long even for that from its beginning,
// ended by an ellipsis so that the part that shows is not read as the whole figure.
#pragma once

#include <QFont>
#include <QLineEdit>
#include <QRect>
#include <QString>

// The text itself always stays the whole figure: what a screen reader reads, the tool tip, what
// is selected and copied. Only the picture differs. While the box has the focus it is drawn as
// any line edit, so that the figure can be scrolled, selected and copied.
class TResultBox final : public QLineEdit {
    Q_OBJECT

public:
    explicit TResultBox(QWidget* parent = nullptr);

    // The font the figure is drawn in where it fits (the design's at the window's scale), and the
    // smallest pixel size it may be made for a longer one.
    void SetFonts(const QFont& designed, int smallestPixelSize);

    // What the box draws without the focus: the figure, or its beginning and the ellipsis.
    QString ShownText() const;
    bool IsCut() const;
    // Where that text is drawn, in the box's coordinates.
    QRect TextRoom() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Fit();

    QFont m_designed;
    int m_smallest = 1;
};
