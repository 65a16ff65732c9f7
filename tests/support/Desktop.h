// The services of the test run as a test sees them (the private X server and PulseAudio daemon
// that scripts/test.sh starts), running helper programs against them, xdotool, and waiting for a
// condition as a hang guard.
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

namespace tonvale::test {

QString testDisplay();
QString testPulseServer();
// Why a desktop-and-sound test cannot run here, or empty when it can.
QString missingServices();

// This process's environment with DISPLAY and PULSE_SERVER naming the test run's servers.
QProcessEnvironment servicesEnvironment();

// A helper process ends with the test even when the test is killed, so no daemon outlives it.
void endWithTest(QProcess& process);

// What a helper printed on its standard output, once it ended (or after `limitMs`); its exit
// code in `exitCode`, -1 when it crashed or did not end.
QByteArray output(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
    int* exitCode = nullptr, int limitMs = 30000);
inline QString run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    return QString::fromUtf8(output(program, arguments, environment));
}

QString xdotool(const QStringList& arguments, const QString& display = testDisplay());
// A point as xdotool's two arguments.
QStringList at(QPoint point);

// Polls until the condition holds; a hang guard, not a speed goal.
bool eventually(const std::function<bool()>& condition, int limitMs = 20000, int pollMs = 25);
// For a "nothing happens" check: polls for `forMs` and returns false as soon as the condition
// breaks; the span only makes a wrong change likely to be seen, it waits for nothing.
bool holdsFor(const std::function<bool()>& condition, int forMs, int pollMs = 10);
// The same with this process's event loop running meanwhile.
bool processUntil(const std::function<bool()>& condition, int limitMs = 20000);

} // namespace tonvale::test
