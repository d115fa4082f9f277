// The rate tables: string grids whose grid lines are all equally thick at every scale.
#pragma once

#include <QTableWidget>

// Qt draws a table's grid with a pen one logical pixel wide: at a fractional scale (1.25, 1.5)
// that covers one or two device pixels by where the line falls, and the lines of one table look
// randomly thick. These tables draw their lines themselves, each the same whole number of device
// pixels (the scale rounded), in the room the view keeps for them.
class TRateTable final : public QTableWidget {
    Q_OBJECT

public:
    explicit TRateTable(QWidget* parent = nullptr);

    // The width of a grid line in device pixels at the table's scale.
    int GridLineDevicePixels() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
