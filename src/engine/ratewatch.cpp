// The rate file's watch (see ratewatch.h).
#include "ratewatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>
#include <exception>
#include <utility>

#include "core/ratefile.h"
#include "platform/updatelock.h"

namespace {

// The file's bytes; null when it cannot be read (absent, or being replaced).
QByteArray Contents(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = in.readAll();
    if (bytes.isNull()) bytes = QByteArray("");  // an empty file is a content too
    return bytes;
}

}  // namespace

TRateFileWatch::TRateFileWatch(std::function<bool()> busy, QObject* parent)
    : QObject(parent), m_busy(std::move(busy)) {
    m_file = QDir::current().absoluteFilePath(QString::fromLatin1(kalvores::kRateFile));
    m_watcher = new QFileSystemWatcher(this);
    // The folder too: an update puts a new file in the old one's place (a rename), after which
    // the system watches no file of that name until it is added again.
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(50);  // one look after a burst of events (the rename's, the backup's)
    connect(m_settle, &QTimer::timeout, this, &TRateFileWatch::Look);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, m_settle, qOverload<>(&QTimer::start));
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_settle, qOverload<>(&QTimer::start));
    Watch();
}

void TRateFileWatch::Watch() {
    const QString folder = QFileInfo(m_file).absolutePath();
    if (!m_watcher->directories().contains(folder)) m_watcher->addPath(folder);
    if (!m_watcher->files().contains(m_file) && QFileInfo::exists(m_file)) m_watcher->addPath(m_file);
}

void TRateFileWatch::Accept() {
    m_accepted = Contents(m_file);
    m_known = true;
    Watch();
}

void TRateFileWatch::Look() {
    Watch();
    if (!m_known || (m_busy && m_busy())) return;
    // Never while another process updates the folder: on Windows a file held open here would
    // make its rename of the new rate file fail. Its end changes the file again; until then the
    // watch looks again now and then. The lock is held while the owner reads the new file.
    TUpdateLock lock;
    try {
        if (!lock.TryTake(QFileInfo(m_file).absolutePath())) {
            m_settle->start(200);
            return;
        }
    } catch (const std::exception&) {
        // No lock file can be made in this folder: then no update can run in it either.
    }
    const QByteArray now = Contents(m_file);
    if (now.isNull() || now == m_accepted) return;
    emit Changed();
}
