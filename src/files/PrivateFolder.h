#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A folder of the program's own inside another folder, for work that an outside program
// does on files it names itself (7-Zip's archive and its temporary files): made exclusively
// with mode 0700 under a new temporary name (AtomicFile::newTemporaryName), so that nothing
// planted beforehand can stand at a path it writes to. The folder and everything in it are
// removed when the object goes. Every operation works on file descriptors, relative to the
// folders opened once, so a folder renamed or replaced meanwhile cannot redirect it.
//
// One object per use, from one thread.
class PrivateFolder
{
public:
    // parentFd: the folder to make it in, open for the lifetime of this object (not owned).
    explicit PrivateFolder(int parentFd);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder &) = delete;
    PrivateFolder &operator=(const PrivateFolder &) = delete;

    bool isValid() const { return m_fd >= 0; }
    int error() const { return m_error; } // errno of a failed creation
    QString name() const { return QFile::decodeName(m_name); }
    int fd() const { return m_fd; }

    // Writes bytes to a new file of this folder; false with errno set on failure.
    bool writeFile(const QByteArray &fileName, const QByteArray &bytes);
    // Renames fileName of this folder over the same name in the parent: a link or file
    // standing there is replaced, never written through. False with errno set on failure.
    bool moveToParent(const QByteArray &fileName);

private:
    void removeContents();

    int m_parentFd = -1;
    int m_fd = -1;
    int m_error = 0;
    QByteArray m_name;
};
