// A headless sway compositor for one test: its own runtime folder and configuration under /tmp,
// a known background colour, XWayland when asked, run as an unprivileged user when the test runs
// as root (sway refuses root). The test reads the window tree, takes screenshots with grim and
// drives a virtual pointer through the sway_tool helper.
#pragma once

#include <QImage>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <optional>

namespace tonvale::test {

class HeadlessSway {
public:
    // The output is 1024 x 768 device-independent pixels in this colour, at `scale` device pixels
    // each way per pixel.
    static constexpr QRgb background = 0xff5f7f9f;

    explicit HeadlessSway(bool withXWayland, int scale = 1);
    ~HeadlessSway();
    HeadlessSway(const HeadlessSway&) = delete;
    HeadlessSway& operator=(const HeadlessSway&) = delete;

    // Empty when the compositor runs, else why it does not.
    QString problem() const { return m_problem; }
    // The absolute path of the compositor's socket, for WAYLAND_DISPLAY.
    QString waylandDisplay() const;
    // XWayland's display name, for DISPLAY; empty without XWayland.
    QString xDisplay() const { return m_xDisplay; }

    struct Window {
        QRect rect;
        bool floating = false;
    };
    // The window of the process `pid` in sway's tree, once it has one.
    std::optional<Window> windowOf(qint64 pid) const;
    // In device pixels.
    QImage screenshot() const;

    // Starts the virtual pointer; false (with problem() telling why) when it cannot be made.
    bool startPointer();
    // "move X Y", "press", "release", "press right", "release right"; true once sway handled it.
    bool pointer(const QString& step);
    void moveTo(QPoint point) { pointer(QStringLiteral("move %1 %2").arg(point.x()).arg(point.y())); }

private:
    QJsonObject tree() const;
    QProcessEnvironment clientEnvironment() const;

    QTemporaryDir m_folder;
    QString m_runtime;
    QString m_xDisplay;
    QString m_problem;
    QProcess m_sway;
    QProcess m_pointer;
};

} // namespace tonvale::test
