// The cells of the rate tables drawn as the style draws a plain line of text, without its general
// machinery for icons, check boxes, wrapping and eliding: 128 cells are drawn before the window
// first shows, and that machinery measured each of them twice over.
#pragma once

#include <QStyledItemDelegate>

class QFont;
class QFontMetricsF;
class QString;
class QWidget;

// The margin that the style leaves on either side of a cell's text in `view` (none: the
// application's style): the cell's room for its text is its width less twice this.
int CellTextMargin(const QWidget* view);

// Whether `text` in `font` is sure to fit `width` pixels without its being shaped (which costs
// about as much as drawing it): in a fixed-pitch face, its characters' advances end to end.
bool FitsUnshaped(const QString& text, const QFont& font, const QFontMetricsF& metrics, int width);

class TTextCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A cell that is not selected, has not the focus and holds only text that fits its column:
    // its text on one line, where and as the style puts it. Any other cell: as the style draws it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
