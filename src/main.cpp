// The program: the application object, then the start sequence of startup.cpp.
#include <QApplication>

#include "gui/fonts.h"
#include "platform/fontsetup.h"
#include "gui/startup.h"

int main(int argc, char* argv[]) {
    TFontSetup fonts;  // while the application object opens the display
    QApplication app(argc, argv);
    fonts.Wait();
    NameGenericFace(fonts);
    return RunKalvores(app);
}
