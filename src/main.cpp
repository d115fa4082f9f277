// The program: the application object, then the start sequence of startup.cpp.
#include <QApplication>

#include "startup.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    return RunKalvores(app);
}
