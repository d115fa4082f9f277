// The rate tables' cells (see textcell.h).
#include "textcell.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <cmath>

namespace {

bool Plain(const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) return false;
    if (option.features & QStyleOptionViewItem::Alternate) return false;
    // Right to left the style lays the line out otherwise (the tables are drawn left to right).
    if (option.direction != Qt::LeftToRight) return false;
    // Only what a text item of the rate tables has: its text and flags.
    for (int role : {Qt::DecorationRole, Qt::CheckStateRole, Qt::FontRole, Qt::TextAlignmentRole,
                     Qt::ForegroundRole, Qt::BackgroundRole}) {
        if (index.data(role).isValid()) return false;
    }
    return true;
}

}  // namespace

int CellTextMargin(const QWidget* view) {
    const QStyle* style = view != nullptr ? view->style() : QApplication::style();
    return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
}

// In a fixed-pitch face, which neither kerns nor joins letters, a line is as wide as its
// characters' advances end to end (each from the face that has it), each at most its advance
// rounded up (shaping rounds them where the face is drawn on whole pixels). A start draws 124
// cells whose columns are wide enough for nearly all of them.
bool FitsUnshaped(const QString& text, const QFont& font, const QFontMetricsF& metrics, int width) {
    if (font.letterSpacing() != 0 || font.wordSpacing() != 0 || font.capitalization() != QFont::MixedCase) return false;
    if (!QFontInfo(font).fixedPitch()) return false;
    qreal advances = 0;
    for (const QChar ch : text) {
        // Only characters that stand alone: no halves of a pair, no marks, no controls.
        if (ch.isSurrogate() || ch.category() == QChar::Mark_NonSpacing || ch.category() == QChar::Other_Control ||
            ch.category() == QChar::Other_Format) {
            return false;
        }
        advances += std::ceil(metrics.horizontalAdvance(ch));
        if (advances > width) return false;
    }
    return true;
}

void TTextCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!Plain(option, index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty()) return;
    // As the style does it: the room is the cell less its text margin on either side; the line
    // is placed in it by the view's alignment, at its own size, on whole pixels.
    const int margin = CellTextMargin(option.widget);
    const QRect room = option.rect.adjusted(margin, 0, -margin, 0);
    const QFontMetricsF metrics(option.font);
    // A line's height is its cell, up to a whole pixel.
    const qreal height = std::ceil(metrics.ascent() + metrics.descent());
    // Put on the left (the rate tables' cells are), a line that is sure to fit needs no width.
    const Qt::Alignment horizontal = QStyle::visualAlignment(option.direction, option.displayAlignment) &
                                     (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify);
    const bool left = horizontal == Qt::AlignLeft;
    QSizeF line(0, height);
    if (!left || !FitsUnshaped(text, option.font, metrics, room.width())) {
        line.setWidth(metrics.horizontalAdvance(text));
        if (line.width() > room.width()) {
            // Too long for its column: cut as the style cuts it.
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
    }
    const QRect placed = QStyle::alignedRect(option.direction, option.displayAlignment, line.toSize(), room);
    QPalette::ColorGroup group = QPalette::Disabled;
    if (option.state & QStyle::State_Enabled) {
        group = option.state & QStyle::State_Active ? QPalette::Normal : QPalette::Inactive;
    }
    painter->save();
    painter->setClipRect(option.rect);
    painter->setFont(option.font);
    painter->setPen(option.palette.color(group, QPalette::Text));
    painter->drawText(QPointF(placed.left(), placed.top() + metrics.ascent()), text);
    painter->restore();
}
