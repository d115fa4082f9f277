// The watch on the rate file of the working folder, by which a window that is open shows the
// rates that another process (kalvores-update, another window) has written.
#pragma once

#include <QByteArray>
#include <QObject>
#include <functional>

class QFileSystemWatcher;
class QTimer;

class TRateFileWatch final : public QObject {
    Q_OBJECT

public:
    // Watches kalvores.txt of the current folder. `busy` tells when the owner writes the file
    // itself (its own update): changes seen then are left to the owner, who calls Accept after.
    TRateFileWatch(std::function<bool()> busy, QObject* parent = nullptr);

    // The owner has read the file as it is now: only a later change counts.
    void Accept();

signals:
    // The file's bytes differ from those of the last Accept, and the owner is not busy.
    void Changed();

private:
    void Look();
    void Watch();

    std::function<bool()> m_busy;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_settle = nullptr;
    QString m_file;
    QByteArray m_accepted;
    bool m_known = false;
};
