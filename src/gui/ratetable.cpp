// The rate tables (see ratetable.h).
#include "ratetable.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <cmath>

TRateTable::TRateTable(QWidget* parent) : QTableWidget(parent) {
    // The view keeps its room for the lines (the grid is still on) but draws none of them.
    setGridStyle(Qt::NoPen);
}

int TRateTable::GridLineDevicePixels() const {
    return std::max(1, static_cast<int>(std::lround(viewport()->devicePixelRatioF())));
}

void TRateTable::paintEvent(QPaintEvent* event) {
    QTableWidget::paintEvent(event);
    if (!showGrid()) return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor color = QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    QPainter painter(viewport());
    // A cosmetic pen is as wide in device pixels whatever the scale.
    QPen pen(color, GridLineDevicePixels());
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setClipRegion(event->region());
    const QRect area = viewport()->rect();
    // Where the view leaves the room for them: the last pixel of each row and column.
    const int lastRow = rowAt(area.bottom()) < 0 ? rowCount() - 1 : rowAt(area.bottom());
    const int lastColumn = columnAt(area.right()) < 0 ? columnCount() - 1 : columnAt(area.right());
    const int bottom = std::min(area.bottom(), rowViewportPosition(lastRow) + rowHeight(lastRow) - 1);
    const int right = std::min(area.right(), columnViewportPosition(lastColumn) + columnWidth(lastColumn) - 1);
    for (int row = std::max(0, rowAt(area.top())); row <= lastRow; ++row) {
        const qreal y = rowViewportPosition(row) + rowHeight(row) - 1 + 0.5;
        painter.drawLine(QPointF(area.left(), y), QPointF(right + 0.5, y));
    }
    for (int column = std::max(0, columnAt(area.left())); column <= lastColumn; ++column) {
        const qreal x = columnViewportPosition(column) + columnWidth(column) - 1 + 0.5;
        painter.drawLine(QPointF(x, area.top()), QPointF(x, bottom + 0.5));
    }
}
