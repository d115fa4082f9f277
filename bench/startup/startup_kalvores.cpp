// The program as it starts for the user, with the first-paint probe on its main window.
#include <QApplication>
#include <QWidget>

#include "first_paint.h"
#include "startup.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TFirstPaintProbe probe;
    return RunKalvores(app, [&](QWidget* window) { probe.Watch(window); });
}
