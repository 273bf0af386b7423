/*
 * Reads a process's state from Linux's /proc.
 */
#include "TestProcesses.h"

#include "TestFiles.h"

#include <QString>

namespace TestProcesses {

bool processIsGone(qint64 pid)
{
    const QByteArray stat = TestFiles::read(QStringLiteral("/proc/%1/stat").arg(pid));
    // The name may itself contain ')', so search from the end.
    const qsizetype nameEnd = stat.lastIndexOf(')');
    return nameEnd < 0 || stat.mid(nameEnd + 2, 1) == "Z";
}

} // namespace TestProcesses
