#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

// A small file system of its own on a test folder: a tmpfs that is full after a few
// kilobytes, or one that is read-only (which, unlike chmod, stops root too).
//
// enterPrivateNamespace must run first, on the main thread, before the test starts any
// thread: from then on this process (and the threads and children it starts) sees its mounts
// in a namespace of its own, so no mount outlives the test, even when it crashes.
class ScratchMount
{
public:
    // False, with the reason, where the machine does not allow mounting (no root, a
    // container without the capability).
    static bool enterPrivateNamespace(QString *reason)
    {
        if (::unshare(CLONE_NEWNS) != 0) {
            *reason = QStringLiteral("cannot make a mount namespace: ") + std::strerror(errno);
            return false;
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            *reason = QStringLiteral("cannot make the mounts private: ") + std::strerror(errno);
            return false;
        }
        return true;
    }

    ScratchMount(const QString &folder, qint64 bytes, bool readOnly)
        : m_folder(QFile::encodeName(folder))
    {
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        m_mounted = ::mount("pixwand-test", m_folder.constData(), "tmpfs", readOnly ? MS_RDONLY : 0,
                            options.constData())
                == 0;
        if (!m_mounted)
            m_reason = QStringLiteral("cannot mount a tmpfs: ") + std::strerror(errno);
    }
    ~ScratchMount()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    ScratchMount(const ScratchMount &) = delete;
    ScratchMount &operator=(const ScratchMount &) = delete;

    bool isMounted() const { return m_mounted; }
    const QString &reason() const { return m_reason; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
    QString m_reason;
};
