// A tmpfs mounted over a folder for the length of a test, so that the folder's file system is
// small (or, resized, roomy again). Mounting needs root; a test that cannot mount skips.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <sys/mount.h>
#include <unistd.h>

namespace tonvale::test {

class SmallDisk {
public:
    // `options` as mount(8) takes them, "size=2m" say.
    SmallDisk(const QString& folder, const char* options)
        : m_folder(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        m_mounted = ::geteuid() == 0 && ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, options) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    // Gives the mounted file system another size, keeping what it holds.
    bool resize(const char* options) const
    {
        return m_mounted && ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_REMOUNT, options) == 0;
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

} // namespace tonvale::test
