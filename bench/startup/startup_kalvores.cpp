// The program as it starts for the user, with the first-paint probe on its main window.
#include <QApplication>
#include <QWidget>

#include "first_paint.h"
#include "gui/fonts.h"
#include "platform/fontsetup.h"
#include "gui/startup.h"

int main(int argc, char* argv[]) {
    TFontSetup fonts;
    QApplication app(argc, argv);
    fonts.Wait();
    NameGenericFace(fonts);
    TFirstPaintProbe probe;
    return RunKalvores(app, [&](QWidget* window) { probe.Watch(window); });
}
