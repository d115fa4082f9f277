// The start sequence (see startup.h).
#include "startup.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "dialogs.h"
#include "kalvores_u1.h"
#include "kalvores_u2.h"
#include "kalvores_u3.h"

int RunKalvores(QApplication& app, const std::function<void(QWidget*)>& onShown) {
    // The format is given: a resource name without suffix would otherwise be typed by the MIME
    // database and the image plugins, at a cost the start can feel.
    app.setWindowIcon(QIcon(QPixmap(QStringLiteral(":/MAINICON"), "PNG")));

    CreateWindows();
    fKalvores->show();
    if (onShown) onShown(fKalvores);
    const int result = app.exec();
    DestroyWindows();
    return result;
}

void CreateWindows() {
    // The global reference designates each window before its creation handler runs.
    fKalvores = new TfKalvores;
    RunGuarded([] { fKalvores->FormCreate(); });
    fDownload = new TfDownload;
    fHelp = new TfHelp;
}

void DestroyWindows() {
    delete fHelp;
    delete fDownload;
    delete fKalvores;
    fHelp = nullptr;
    fDownload = nullptr;
    fKalvores = nullptr;
}
