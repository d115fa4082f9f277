// The rate tables (see ratetable.h).
#include "ratetable.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QStyleOptionHeaderV2>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <cmath>

namespace {

// The headers of the rate tables. Qt's header measures each section's text in bold for its size
// hint, which the view asks for at each change of its columns or font, as it draws a highlighted
// section in bold: nothing in these tables can be selected, so no section is ever highlighted,
// and the bold faces were loaded at the start for that measure alone (each new font goes
// through fontconfig's whole match). The sections are measured in the header's own font.
class TRateHeader final : public QHeaderView {
public:
    TRateHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {
        // As the view's own headers are.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override {
        ensurePolished();
        const QAbstractItemModel* data = model();
        if (data == nullptr) return {};
        const QVariant size = data->headerData(logicalIndex, orientation(), Qt::SizeHintRole);
        if (size.isValid()) return size.toSize();
        QStyleOptionHeaderV2 option;
        initStyleOption(&option);
        option.section = logicalIndex;
        const QVariant font = data->headerData(logicalIndex, orientation(), Qt::FontRole);
        option.fontMetrics = QFontMetrics(font.canConvert<QFont>() ? qvariant_cast<QFont>(font) : this->font());
        option.text = data->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
        const QVariant decoration = data->headerData(logicalIndex, orientation(), Qt::DecorationRole);
        option.icon = qvariant_cast<QIcon>(decoration);
        if (option.icon.isNull()) option.icon = qvariant_cast<QPixmap>(decoration);
        return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
    }
};

}  // namespace

TRateTable::TRateTable(QWidget* parent) : QTableWidget(parent) {
    setHorizontalHeader(new TRateHeader(Qt::Horizontal, this));
    setVerticalHeader(new TRateHeader(Qt::Vertical, this));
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
