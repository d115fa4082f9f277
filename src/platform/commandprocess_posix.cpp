// The update's interpreter on POSIX systems: /bin/sh, fed "sh ./wget.sh" LF.
#include "platform/commandprocess.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Interpreters that were still running when their window went. Destroying a running QProcess
// would kill its child and wait for it, so these are only deleted once their child has ended;
// the list itself is never freed, so that they stay reachable until the program's end.
std::vector<QProcess*>& ReleasedProcesses() {
    static auto* processes = new std::vector<QProcess*>;
    return *processes;
}

// /bin/sh through QProcess, which reads the pipe into a buffer of its own as output comes: what
// is not wanted is dropped from it at once, and the rest is read at every timer tick.
class TQtCommandProcess final : public TCommandProcess {
public:
    TQtCommandProcess() {
        m_process->setProgram(QStringLiteral("/bin/sh"));
        m_process->setArguments({});
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        // No working folder of its own: the child inherits the program's, and its environment
        // (with the variables of SetVariable, set at each start).
        m_process->setWorkingDirectory(QString());
        QObject::connect(m_process, &QProcess::readyRead, m_process, [this] {
            if (m_wake) m_wake();
        });
        QObject::connect(m_process, &QProcess::finished, m_process, [this] {
            if (m_wake) m_wake();
        });
    }

    ~TQtCommandProcess() override {
        QProcess* process = m_process;
        if (m_endsWithProgram) {
            EndAll();
            delete process;
            return;
        }
        if (process->state() == QProcess::NotRunning) {
            delete process;
            return;
        }
        // The interpreter is left alone. Its input is closed, as it is when the program ends, so
        // that it ends by itself once the script is done; what it still writes is dropped.
        process->disconnect();
        process->closeWriteChannel();
        ReleasedProcesses().push_back(process);
        QObject::connect(process, &QProcess::readyRead, process, [process] { process->readAll(); });
        QObject::connect(process, &QProcess::finished, process, [process] {
            std::vector<QProcess*>& released = ReleasedProcesses();
            released.erase(std::remove(released.begin(), released.end(), process), released.end());
            process->deleteLater();
        });
    }

    void Start() override {
        const bool warden = m_endsWithProgram && !m_ownProgram;
        if (warden) {
            m_process->setProgram(QStringLiteral("/bin/sh"));
            m_process->setArguments({QStringLiteral("-c"), QString::fromLatin1(kWarden)});
        } else if (!m_ownProgram) {
            m_process->setProgram(QStringLiteral("/bin/sh"));
            m_process->setArguments({});
        }
        const pid_t parent = ::getpid();
        const bool endsWithProgram = m_endsWithProgram;
        m_process->setChildProcessModifier([parent, endsWithProgram] {
            // See TCommandProcess: a script whose reader has gone runs on with its output discarded.
            ::signal(SIGPIPE, SIG_IGN);
            if (endsWithProgram) {
                ::setpgid(0, 0);
                ::prctl(PR_SET_PDEATHSIG, SIGTERM);
                if (::getppid() != parent) ::_exit(1);  // the program has already ended
            }
        });
        if (!m_variables.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(m_variables);
            m_process->setProcessEnvironment(environment);
        }
        m_process->start();
        if (!m_process->waitForStarted()) throw std::runtime_error(m_process->errorString().toStdString());
    }
    bool Running() override { return m_process->state() != QProcess::NotRunning; }
    std::int64_t ProcessId() override { return m_process->processId(); }
    bool Write(std::string_view bytes) override {
        const auto size = static_cast<qint64>(bytes.size());
        return m_process->write(bytes.data(), size) == size;
    }
    std::size_t BytesWaiting() override { return static_cast<std::size_t>(std::max<qint64>(0, m_process->bytesAvailable())); }
    std::size_t Read(char* buffer, std::size_t size) override {
        return static_cast<std::size_t>(std::max<qint64>(0, m_process->read(buffer, static_cast<qint64>(size))));
    }
    void DropWaiting(const std::function<void(std::string_view)>& seen) override {
        const QByteArray dropped = m_process->readAll();
        if (seen && !dropped.isEmpty()) seen(std::string_view(dropped.constData(), static_cast<std::size_t>(dropped.size())));
    }
    void OnOutput(std::function<void()> wake) override { m_wake = std::move(wake); }
    void SetWatching(bool) override {}  // readyRead comes anyway
    void SetVariable(const QString& name, const QString& value) override { m_variables.insert(name, value); }
    void SetEndsWithProgram(bool on) override { m_endsWithProgram = on; }
    void EndAll() override {
        if (!m_endsWithProgram || m_process->state() == QProcess::NotRunning) return;
        const auto id = static_cast<pid_t>(m_process->processId());
        ::kill(id, SIGTERM);  // the warden sends it on to its group
        if (!m_process->waitForFinished(kEndMs)) {
            ::kill(-id, SIGKILL);
            m_process->waitForFinished(kEndMs);
        }
        // What the group's processes started in groups of their own is theirs to end.
        ::kill(-id, SIGKILL);
    }
    void SetProgram(const QString& program, const QStringList& arguments) override {
        m_process->setProgram(program);
        m_process->setArguments(arguments);
        m_ownProgram = true;
    }

private:
    static constexpr int kEndMs = 5000;
    // The interpreter of an update that ends with the program: a shell in the group of its own,
    // whose parent-death signal is SIGTERM, runs the real interpreter on its own input and, told
    // to end, sends SIGTERM to the whole group (the script's traps then end its download). The
    // input is handed on through another descriptor, since a command started with & gets
    // /dev/null for it.
    static constexpr const char* kWarden =
        "trap 'trap \"\" TERM; kill -TERM 0; exit 143' TERM\n"
        "exec 3<&0\n"
        "/bin/sh 0<&3 3<&- &\n"
        "exec 3<&-\n"
        "wait $!\n";

    QProcess* m_process = new QProcess;
    bool m_endsWithProgram = false;
    bool m_ownProgram = false;  // SetProgram's, never wrapped
    std::function<void()> m_wake;
    QProcessEnvironment m_variables;  // the ones set besides the program's environment
};

}  // namespace

std::unique_ptr<TCommandProcess> NewCommandProcess() { return std::make_unique<TQtCommandProcess>(); }

QByteArray DownloadCommand() { return QByteArrayLiteral("sh ./wget.sh\n"); }

QByteArray EndReportCommand(const std::string& lead) { return "echo " + QByteArray::fromStdString(lead) + " $?\n"; }

const char* DownloadScriptName() { return "wget.sh"; }
