// Where kalvores-update finds the user's rate folder and the installed files that seed it, per
// platform (userfolder_windows.cpp, userfolder_posix.cpp).
#pragma once

#include <QString>
#include <QStringList>

// The user's rate folder, by kalvores-launcher's rule on Linux and the Start menu shortcut's on
// Windows; empty when the environment names none.
QString UserFolder();

// The installed files that a new rate folder gets, and the folder they are in, for a program
// installed in `programDir`.
struct TInstalledFiles {
    QString folder;
    QStringList names;
};
TInstalledFiles InstalledFiles(const QString& programDir);
