// The windows' scale and their layout drawn at it (see scale.h).
#include "scale.h"

#include <QHeaderView>
#include <QMainWindow>
#include <QTableView>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <utility>

qreal FitFactor(QSize client, QMargins frame, const QRect& available, qreal system) {
    if (client.isEmpty()) return 1;
    const qreal roomWidth = available.width() - frame.left() - frame.right();
    const qreal roomHeight = available.height() - frame.top() - frame.bottom();
    const qreal fit = std::min(roomWidth / client.width(), roomHeight / client.height());
    if (fit >= 1) return 1;
    const qreal designSize = system > 1 ? 1 / system : 1;
    return std::max(fit, designSize);
}

QRect WaylandRoom(const QRect& announced, int scale, QSize pixels, QSize bounds, QSize maximised, int margin) {
    QRect screen = announced;
    // A logical size no smaller than the pixels at a scale above 1 is the pixels' own size.
    if (scale > 1 && !pixels.isEmpty() && announced.width() >= pixels.width() &&
        announced.height() >= pixels.height()) {
        screen.setSize(QSize(pixels.width() / scale, pixels.height() / scale));
    }
    // Bounds larger than the screen are not in its logical pixels: mutter at a whole scale tells
    // a window that is on no screen yet its bounds in device pixels (1920 x 1016 at scale 2).
    if (!bounds.isEmpty() && bounds.width() <= screen.width() && bounds.height() <= screen.height()) {
        return {screen.topLeft(), bounds};
    }
    // Bounds of the whole screen are a screen without panels (KWin without one). A maximised size
    // of the whole screen may be a panel not up yet: weston tells it before its panel is there
    // (asked as its socket comes), then the screen less the panel.
    if (!maximised.isEmpty() && (maximised.width() < screen.width() || maximised.height() < screen.height())) {
        return {screen.topLeft(), maximised.boundedTo(screen.size())};
    }
    return screen.adjusted(0, margin, 0, -margin);
}

int LeastDevicePixels(int logical, qreal dpr) {
    // Qt tells n device pixels as qRound(n / dpr), a half rounded up.
    if (dpr == 1) return logical;
    return std::max(0, static_cast<int>(std::ceil((logical - 0.5) * dpr - 1e-9)));
}

int MostDevicePixels(int logical, qreal dpr) {
    if (dpr == 1) return logical;
    return static_cast<int>(std::ceil((logical + 0.5) * dpr - 1e-9)) - 1;
}

QMargins DeviceMargins(QMargins frame, qreal dpr) {
    const auto most = [dpr](int m) { return std::max(0, MostDevicePixels(m, dpr)); };
    return {most(frame.left()), most(frame.top()), most(frame.right()), most(frame.bottom())};
}

QSize DeviceSize(QSize size, qreal dpr) { return {qRound(size.width() * dpr), qRound(size.height() * dpr)}; }

QPoint DevicePosition(QPoint point, const QRect& screen, qreal dpr) {
    const QPoint origin = screen.topLeft();
    return origin + QPoint(qRound((point.x() - origin.x()) * dpr), qRound((point.y() - origin.y()) * dpr));
}

QRect DeviceArea(const QRect& available, const QRect& screen, qreal dpr) {
    // An edge of the area on the screen's own top or left edge is that edge: no panel is less
    // than a pixel wide.
    const auto edge = [dpr](int offset, int length, int origin) {
        const int first = offset == 0 ? 0 : MostDevicePixels(offset, dpr);
        const int end = (offset == 0 ? 0 : LeastDevicePixels(offset, dpr)) + LeastDevicePixels(length, dpr);
        return std::pair<int, int>(origin + first, std::max(0, end - first));
    };
    const auto [left, width] = edge(available.left() - screen.left(), available.width(), screen.left());
    const auto [top, height] = edge(available.top() - screen.top(), available.height(), screen.top());
    return {left, top, width, height};
}

QFont ScaledFont(QFont font, qreal factor) {
    if (factor == 1) return font;
    if (font.pixelSize() > 0) {
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * factor))));
    } else if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * factor);
    }
    return font;
}

namespace {

int Scaled(int length, qreal factor) { return static_cast<int>(std::lround(length * factor)); }

// Edges rather than sizes are scaled, so that controls that touch in the design still touch.
QRect Scaled(const QRect& rect, qreal factor) {
    const int left = Scaled(rect.left(), factor);
    const int top = Scaled(rect.top(), factor);
    return {left, top, Scaled(rect.left() + rect.width(), factor) - left,
            Scaled(rect.top() + rect.height(), factor) - top};
}

// The sizes of consecutive sections scaled by their edges, as the places are.
std::vector<int> ScaledSections(const std::vector<int>& sizes, qreal factor) {
    std::vector<int> scaled;
    int start = 0, edge = 0;
    for (int size : sizes) {
        edge += size;
        const int end = Scaled(edge, factor);
        scaled.push_back(end - start);
        start = end;
    }
    return scaled;
}

// The controls laid out by the design: named by it, and not parts that Qt's own controls make
// for themselves (their names begin with qt_, or they have none).
bool Designed(const QWidget* widget) {
    const QString name = widget->objectName();
    return !widget->isWindow() && !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

template <typename F>
void ForEachDesigned(QWidget* parent, const F& visit) {
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || !Designed(widget)) continue;
        visit(widget);
        ForEachDesigned(widget, visit);
    }
}

}  // namespace

TLayoutScale::TLayoutScale(QWidget* window) : m_window(window), m_size(window->size()) {}

void TLayoutScale::Capture() {
    m_captured = true;
    m_minimum = m_window->minimumSize();
    m_maximum = m_window->maximumSize();
    if (auto* main = qobject_cast<QMainWindow*>(m_window); main && main->menuWidget()) {
        m_menuBar = main->menuWidget()->sizeHint().height();
    }
    // The window's own font reaches every control that has none of its own, the menu bar too.
    m_fonts.push_back({m_window, m_window->font()});
    ForEachDesigned(m_window, [this](QWidget* widget) {
        if (widget->parentWidget()->layout() == nullptr) m_places.push_back({widget, widget->geometry()});
        if (auto* table = qobject_cast<QTableView*>(widget)) {
            QHeaderView* columns = table->horizontalHeader();
            QHeaderView* rows = table->verticalHeader();
            TTable saved{table, {}, rows->defaultSectionSize(), rows->minimumSectionSize(), columns->minimumSectionSize(),
                         columns->minimumHeight(), columns->maximumHeight()};
            for (int c = 0; c < columns->count(); ++c) saved.columns.push_back(columns->sectionSize(c));
            m_tables.push_back(saved);
            if (columns->testAttribute(Qt::WA_SetFont)) m_fonts.push_back({columns, columns->font()});
        }
        if (widget->testAttribute(Qt::WA_SetFont)) m_fonts.push_back({widget, widget->font()});
    });
}

QSize TLayoutScale::Layout(qreal factor) {
    if (!m_captured) Capture();
    m_factor = factor;
    for (const TFont& f : m_fonts) f.widget->setFont(ScaledFont(f.font, factor));
    for (const TPlaced& p : m_places) p.widget->setGeometry(Scaled(p.rect, factor));
    for (const TTable& t : m_tables) FitTable(t, factor);

    QSize size(Scaled(m_size.width(), factor), Scaled(m_size.height() - m_menuBar, factor));
    if (auto* main = qobject_cast<QMainWindow*>(m_window); main && main->menuWidget()) {
        size.rheight() += main->menuWidget()->sizeHint().height();
    }
    return size;
}

void TLayoutScale::Apply(qreal factor) {
    if (!m_captured && factor == 1) return;  // the design as it is
    const QSize size = Layout(factor);
    if (m_minimum == m_size && m_maximum == m_size) {
        m_window->setFixedSize(size);
    } else {
        m_window->resize(size);
    }
}

QSize TLayoutScale::ApplyInside(qreal factor) {
    if (!m_captured && factor == 1) return m_size;
    return Layout(factor);
}

qreal TLayoutScale::FitInto(QSize room, qreal largest, qreal smallest) {
    qreal factor = largest;
    for (int round = 0; round < 8; ++round) {
        const QSize wanted = ApplyInside(factor);
        if (factor <= smallest || (wanted.width() <= room.width() && wanted.height() <= room.height())) {
            return factor;
        }
        // Smaller by what is over; parts that do not scale (a menu bar's margins) may want
        // another round.
        const qreal over = std::min(qreal(room.width()) / wanted.width(), qreal(room.height()) / wanted.height());
        factor = std::max(smallest, factor * std::min(over, qreal(0.999)));
    }
    ApplyInside(factor);
    return factor;
}

qreal TLayoutScale::ReadableFactor() {
    if (!m_captured) Capture();
    qreal smallest = 0;
    for (const TFont& f : m_fonts) {
        const qreal height = f.font.pixelSize() > 0 ? f.font.pixelSize() : f.font.pointSizeF() * 96 / 72;
        if (height > 0 && (smallest == 0 || height < smallest)) smallest = height;
    }
    return smallest > kReadablePixels ? kReadablePixels / smallest : 1;
}

void TLayoutScale::FitTable(const TTable& t, qreal factor) const {
    // Rows and columns exactly fill the table, as designed: without a scroll bar, nothing cut.
    QHeaderView* columns = t.table->horizontalHeader();
    QHeaderView* rows = t.table->verticalHeader();
    const int inside = 2 * t.table->frameWidth();
    const QRect place = t.table->geometry();

    columns->setMinimumSectionSize(std::max(1, Scaled(t.columnMinimum, factor)));
    std::vector<int> widths = ScaledSections(t.columns, factor);
    int total = 0;
    for (int w : widths) total += w;
    if (!widths.empty() && total > place.width() - inside) {
        widths.back() = std::max(1, widths.back() - (total - (place.width() - inside)));
    }
    for (std::size_t c = 0; c < widths.size(); ++c) columns->resizeSection(static_cast<int>(c), widths[c]);

    const int count = rows->count();
    std::vector<int> heights = ScaledSections(std::vector<int>(static_cast<std::size_t>(count), t.rowSize), factor);
    rows->setMinimumSectionSize(std::max(1, Scaled(t.rowMinimum, factor)));
    rows->setDefaultSectionSize(std::max(1, Scaled(t.rowSize, factor)));
    int rowsHeight = 0;
    for (int r = 0; r < count; ++r) {
        rows->resizeSection(r, heights[static_cast<std::size_t>(r)]);
        rowsHeight += heights[static_cast<std::size_t>(r)];
    }
    if (t.headerMinimum == t.headerMaximum) {
        // A header of fixed height gives up what the rows need beyond their share.
        const int header = std::min(Scaled(t.headerMinimum, factor), place.height() - inside - rowsHeight);
        columns->setFixedHeight(std::max(1, header));
    }
}
