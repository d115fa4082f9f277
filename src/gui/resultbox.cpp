// The result box (see resultbox.h).
#include "resultbox.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

#include "fonts.h"

namespace {

// Room kept between the figure and the box's frame on each side: at least what a line edit
// keeps, so that a figure drawn whole here is also whole once the box has the focus.
constexpr int kPadding = 3;
const QString kEllipsis = QStringLiteral("\u2026");

}  // namespace

TResultBox::TResultBox(QWidget* parent) : QLineEdit(parent), m_designed(font()) {
    connect(this, &QLineEdit::textChanged, this, &TResultBox::Fit);
}

void TResultBox::SetFonts(const QFont& designed, int smallestPixelSize) {
    m_designed = designed;
    m_smallest = std::max(1, smallestPixelSize);
    Fit();
}

void TResultBox::Fit() {
    const QString figure = text();
    setFont(FittingFont(m_designed, figure, TextRoom().width(), m_smallest));
    setToolTip(figure);
    // With the focus, the box shows the figure from its beginning.
    setCursorPosition(0);
    update();
}

QRect TResultBox::TextRoom() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()
        ->subElementRect(QStyle::SE_LineEditContents, &option, this)
        .marginsRemoved(textMargins())
        .adjusted(kPadding, 0, -kPadding, 0);
}

bool TResultBox::IsCut() const {
    return QFontMetricsF(font()).horizontalAdvance(text()) > TextRoom().width();
}

QString TResultBox::ShownText() const {
    const QString figure = text();
    if (!IsCut()) return figure;
    // The longest beginning that leaves room for the ellipsis.
    const QFontMetricsF metrics(font());
    const qreal room = TextRoom().width() - metrics.horizontalAdvance(kEllipsis);
    qsizetype shown = 0;
    while (shown < figure.size() && metrics.horizontalAdvance(figure.left(shown + 1)) <= room) ++shown;
    return figure.left(shown) + kEllipsis;
}

void TResultBox::paintEvent(QPaintEvent* event) {
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    const QRect room = TextRoom();
    painter.setClipRect(room);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    // A figure that fits stands where the box's alignment puts it; a cut one begins at the left.
    const Qt::Alignment horizontal = IsCut() ? Qt::AlignLeft : (alignment() & Qt::AlignHorizontal_Mask);
    painter.drawText(room, static_cast<int>(horizontal | Qt::AlignVCenter), ShownText());
}
