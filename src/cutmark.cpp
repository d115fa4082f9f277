// The mark of a cut figure (see cutmark.h).
#include "cutmark.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>

namespace {
const QString kEllipsis = QStringLiteral("\u2026");
}

TCutMark::TCutMark(QLineEdit* box) : QObject(box), m_box(box), m_mark(new QLabel(kEllipsis, box)) {
    // The box's own background, over whatever of the next character the box still draws.
    m_mark->setAutoFillBackground(true);
    m_mark->setBackgroundRole(QPalette::Base);
    m_mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_mark->setForegroundRole(QPalette::Text);
    m_mark->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_mark->hide();
    box->installEventFilter(this);
}

void TCutMark::Clear() {
    m_cut = false;
    m_shown = static_cast<int>(m_box->text().size());
    m_mark->hide();
    m_box->setTextMargins(0, 0, 0, 0);
}

void TCutMark::Update(const QRect& textArea) {
    Clear();
    const QString text = m_box->text();
    const QFontMetricsF metrics(m_box->font());
    if (std::ceil(metrics.horizontalAdvance(text)) <= textArea.width()) return;
    // The longest beginning that leaves room for the mark.
    const qreal room = textArea.width() - metrics.horizontalAdvance(kEllipsis);
    int shown = 0;
    while (shown < text.size() && metrics.horizontalAdvance(text.left(shown + 1)) <= room) ++shown;
    m_cut = true;
    m_shown = shown;
    m_area = textArea;
    if (!m_box->hasFocus()) Show();
}

void TCutMark::Show() {
    // The box's right margin ends its text where the beginning ends; the mark stands on it.
    const int end = static_cast<int>(std::ceil(QFontMetricsF(m_box->font()).horizontalAdvance(m_box->text().left(m_shown))));
    // The box draws its text up to 1 pixel and the cursor's width past the area: the margin
    // takes those too, so that nothing of the next character shows.
    QStyleOptionFrame option;
    option.initFrom(m_box);
    const int cursor = m_box->style()->pixelMetric(QStyle::PM_TextCursorWidth, &option, m_box);
    m_box->setTextMargins(0, 0, m_area.width() - end + 1 + cursor, 0);
    m_box->setCursorPosition(0);
    // The box begins its text up to 2 pixels left of the area that it gives it: the mark, opaque,
    // starts that much sooner, so that nothing of the next character shows beside it.
    const int start = m_area.left() - 2;
    m_mark->setFont(m_box->font());
    // Its width rounded up, with room for the edge pixels of the dots: the area keeps room
    // for the cursor to its right, inside the box.
    const int width = static_cast<int>(std::ceil(QFontMetricsF(m_box->font()).horizontalAdvance(kEllipsis))) + 2;
    m_mark->setGeometry(start + end, m_area.top(), std::max(width, m_area.right() + 1 - start - end), m_area.height());
    m_mark->show();
}

bool TCutMark::IsShown() const { return m_mark->isVisibleTo(m_box); }

bool TCutMark::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_box && m_cut) {
        if (event->type() == QEvent::FocusIn) {
            m_mark->hide();
            m_box->setTextMargins(0, 0, 0, 0);
        } else if (event->type() == QEvent::FocusOut) {
            Show();
        }
    }
    return QObject::eventFilter(watched, event);
}
