// kalvores-update as a child of a test, in the current folder, with the test's environment and
// some variables more; the event loop runs while the test waits for its end, so that a window's
// update goes on meanwhile.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "event_loop.h"
#include "test_support.h"

namespace testing_support {

class TUpdater {
public:
    explicit TUpdater(QStringList arguments = {}, const std::map<QString, QString>& extra = {},
                      const QString& program = QString::fromUtf8(KALVORES_UPDATE)) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : extra) environment.insert(name, value);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(program, arguments);
        EXPECT_TRUE(m_process.waitForStarted(kHangMs)) << m_process.errorString().toStdString();
    }
    ~TUpdater() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kHangMs);
        }
    }
    TUpdater(const TUpdater&) = delete;
    TUpdater& operator=(const TUpdater&) = delete;

    // Its exit status, once it has ended; -1 for a crash.
    int Status() {
        EXPECT_TRUE(RunUntil([&] { return m_process.state() == QProcess::NotRunning; }, kHangMs));
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    // What it printed, as it printed it: in the console's code page on Windows (compare with
    // ConsoleCodePage of a UTF-8 text).
    std::string Output() {
        m_output += m_process.readAllStandardOutput().toStdString();
        return m_output;
    }
    std::string Errors() { return m_process.readAllStandardError().toStdString(); }
    bool Shows(const std::string& text) { return Output().find(ConsoleCodePage(text)) != std::string::npos; }
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        const std::string text = Output();
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(at, end - at);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            at = end + 1;
        }
        return lines;
    }
    QProcess& Process() { return m_process; }

private:
    QProcess m_process;
    std::string m_output;
};

}  // namespace testing_support
