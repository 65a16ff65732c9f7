// Reads the finished resource files back, checks them against what was drawn, and composes the
// window as it will appear, so the artwork can be judged by eye.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace tonvale::artwork {

class Preview {
public:
    explicit Preview(QString resourceDir);

    // Problems found in the stored files; drawnDir holds the pictures as drawn, before storing.
    QStringList check(const QString& drawnDir) const;

    // The window at rest beside the window with every button held and a recording running.
    QImage compose() const;

private:
    QImage bitmap(const QString& name) const;
    QImage custom(int id) const;
    QImage window(bool held) const;

    QString m_dir;
};

} // namespace tonvale::artwork
