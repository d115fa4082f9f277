// The yardstick of the start-up measure: a bare Qt main window with the controls of the
// program's main window (menu, title, two 4x16 tables, frame, labels, two lists, two edit boxes,
// a button) in their places, with the default fonts, no rate file and no other window, and the
// same first-paint probe.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <string_view>

#include "core/devise.h"
#include "first_paint.h"

namespace {

// The parent owns the widget and deletes it, so callers must not. No layout is involved: x and y
// count from the parent's top left corner and stay as given.
template <typename W>
W* Place(QWidget* parent, int x, int y, int w, int h) {
    auto* widget = new W(parent);
    widget->setGeometry(x, y, w, h);
    return widget;
}

QTableWidget* Table(QWidget* parent, int x) {
    auto* grid = Place<QTableWidget>(parent, x, 56, 546, 430);
    // The counts come before the labels, since labels for columns that do not exist yet are
    // dropped. The 16 rows of 24 pixels take 384 of the 430, which leaves 46 for the header and
    // the frame.
    grid->setRowCount(16);
    grid->setColumnCount(4);
    grid->setHorizontalHeaderLabels({"Pays", "Devise", "Nom devise", "    Cours"});
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(24);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    // The widths add up to 542, 4 less than the table's 546.
    const int widths[] = {170, 58, 204, 110};
    for (int c = 0; c < 4; ++c) grid->setColumnWidth(c, widths[c]);
    return grid;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);

    QMainWindow window;
    window.setWindowTitle("Cours de change");
    window.setGeometry(59, 9, 1146, 696);

    QMenuBar* menu = window.menuBar();
    QMenu* file = menu->addMenu("Fichier");
    file->addAction("Mise-à-jour");
    file->addAction("Quitter");
    QMenu* options = menu->addMenu("Options");
    QMenu* sort = options->addMenu("Tri des données dans les tableaux");
    for (const char* item : {"Défaut", "Devise", "Monnaie", "Pays"}) sort->addAction(item)->setCheckable(true);
    options->addAction("Limiter la sélection aux kalvores \"principales\"")->setCheckable(true);
    options->addSeparator();
    options->addAction("Montrer la console lors de la mise-à-jour")->setCheckable(true);
    QMenu* help = menu->addMenu("Aide");
    help->addAction("Aide");
    help->addAction("Info");

    auto* central = new QWidget(&window);
    // The window takes ownership and keeps this widget below the menu bar, so the positions below
    // count from there and not from the window's top.
    window.setCentralWidget(central);
    Place<QLabel>(central, 16, 16, 1112, 24)->setText("Cours de change Euro (EUR) - Banque de France (05.03.2019)");
    Table(central, 16);
    // The first table ends at 16 + 546 = 562, which leaves a gap of 20; this one ends at 1128, as
    // the title does (16 + 1112).
    Table(central, 582);
    auto* shape = Place<QFrame>(central, 582, 512, 546, 147);
    shape->setFrameShape(QFrame::Box);
    Place<QLabel>(central, 600, 532, 140, 24)->setText("Devise de départ");
    Place<QLabel>(central, 600, 572, 140, 24)->setText("Montant");
    Place<QLabel>(central, 884, 532, 140, 24)->setText("Devise d'arrivée");
    Place<QLabel>(central, 884, 572, 140, 24)->setText("Montant");
    QStringList codes{"EUR"};
    // The size is passed along because a string_view need not end in a null character.
    for (std::string_view code : kalvores::MainCodes) codes << QString::fromLatin1(code.data(), code.size());
    auto* from = Place<QComboBox>(central, 736, 528, 100, 31);
    auto* to = Place<QComboBox>(central, 1012, 528, 100, 31);
    from->addItems(codes);
    to->addItems(codes);
    // The first list stays on its first entry, EUR; this one starts on the first of MainCodes.
    to->setCurrentIndex(1);
    Place<QLineEdit>(central, 736, 568, 100, 31);
    Place<QLineEdit>(central, 1012, 568, 100, 31)->setReadOnly(true);
    Place<QPushButton>(central, 1010, 616, 100, 31)->setText("Calculer");

    TFirstPaintProbe probe;
    window.show();
    // The filter has to be in place before the event loop delivers the first paint, because the
    // probe's quit is what makes exec return.
    probe.Watch(&window);
    return app.exec();
}
