// The rate tables' cells (see textcell.h).
#include "textcell.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <cmath>

namespace {

bool Plain(const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) return false;
    if (option.features & QStyleOptionViewItem::Alternate) return false;
    // Only what a text item of the rate tables has: its text and flags.
    for (int role : {Qt::DecorationRole, Qt::CheckStateRole, Qt::FontRole, Qt::TextAlignmentRole,
                     Qt::ForegroundRole, Qt::BackgroundRole}) {
        if (index.data(role).isValid()) return false;
    }
    return true;
}

}  // namespace

void TTextCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!Plain(option, index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty()) return;
    const QWidget* view = option.widget;
    const QStyle* style = view != nullptr ? view->style() : QApplication::style();
    // As the style does it: the room is the cell less its text margin on either side; the line
    // is placed in it by the view's alignment, at its own size, on whole pixels.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QRect room = option.rect.adjusted(margin, 0, -margin, 0);
    const QFontMetricsF metrics(option.font);
    // A line's height is its cell, up to a whole pixel.
    const QSizeF line(metrics.horizontalAdvance(text), std::ceil(metrics.ascent() + metrics.descent()));
    if (line.width() > room.width()) {
        // Too long for its column: cut as the style cuts it.
        QStyledItemDelegate::paint(painter, option, index);
        return;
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
