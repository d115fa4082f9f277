// The start sequence: the application, then the main, console and help windows, in that order.
#include <QApplication>

#include "dialogs.h"
#include "kalvores_u1.h"
#include "kalvores_u2.h"
#include "kalvores_u3.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));

    // The global reference designates each window before its creation handler runs.
    fKalvores = new TfKalvores;
    RunGuarded([] { fKalvores->FormCreate(); });
    fDownload = new TfDownload;
    fHelp = new TfHelp;

    fKalvores->show();
    const int result = app.exec();

    delete fHelp;
    delete fDownload;
    delete fKalvores;
    return result;
}
