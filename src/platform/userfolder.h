// Where kalvores-update finds the user's rate folder and the installed files that seed it, per
// platform (userfolder_windows.cpp, userfolder_posix.cpp), and how a folder is seeded and its
// download script kept up to date (userfolder.cpp, the same on every platform).
#pragma once

#include <QString>
#include <QStringList>
#include <string>

// The user's rate folder, by kalvores-launcher's rule on Linux and the Start menu shortcut's on
// Windows; empty when the environment names none.
QString UserFolder();

// The lines of kalvores-update's help that name the user's folder of this platform, in French.
const char* UserFolderHelp();

// The installed files that a new rate folder gets, and the folder they are in, for a program
// installed in `programDir`.
struct TInstalledFiles {
    QString folder;
    QStringList names;
};
TInstalledFiles InstalledFiles(const QString& programDir);

// The list, beside the installed files, of the SHA-256 sums of every version of the download
// scripts that the project shipped ("SUM  NAME" lines).
inline constexpr const char* kShippedScriptsFile = "shipped-scripts.sha256";

// Makes `folder` if needed and brings the installed files into it, by the same rule as
// kalvores-launcher:
// - a file the folder lacks is copied (writable by its owner, as the rates are rewritten);
// - a file that is byte for byte a version the project shipped (its sum listed for its name) and
//   not the installed one is replaced by the installed one, whole or not at all;
// - any other file is the user's and stays; where a script of the list differs from the installed
//   one, the user is told once for each installed version, which the marker file ".newer-NAME"
//   records (the rates, never listed, are never told);
// - a link in the folder, even one to nowhere, is left as it is and never written through.
// `said` gets the French lines to show (a replaced script, a newer one beside the user's own).
// False, with the reason, when the folder cannot be made.
bool SeedUserFolder(const QString& folder, const TInstalledFiles& installed, QStringList& said,
                    std::string& reason);
