// A helper process that belongs to one test: asked to end, and killed if it does not, when the
// test lets it go.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>

namespace tonvale::test {

class OwnProcess {
public:
    explicit OwnProcess(const QProcessEnvironment& environment) { process.setProcessEnvironment(environment); }
    ~OwnProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(3000)) {
                process.kill();
                process.waitForFinished();
            }
        }
    }
    OwnProcess(const OwnProcess&) = delete;
    OwnProcess& operator=(const OwnProcess&) = delete;

    QProcess process;
};

} // namespace tonvale::test
