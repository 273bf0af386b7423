#include "files/OrderStore.h"

#include "files/AtomicFile.h"
#include "files/CanonicalFolder.h"
#include "files/ErrorText.h"
#include "files/RawPath.h"
#include "files/SmallFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An order file is a few dozen bytes a picture; anything far beyond is no order of ours.
constexpr qint64 kMaxBytes = qint64(64) << 20;

} // namespace

OrderStore::OrderStore(const QString &folder, bool subfolders, const QString &prefix)
    : m_realFolder(canonicalFolder(folder))
    , m_subfolders(subfolders)
    , m_prefix(prefix)
{
    QByteArray identity = m_realFolder.toUtf8();
    identity += '\0';
    identity += subfolders ? '1' : '0';
    identity += '\0';
    identity += prefix.toUtf8();
    const QByteArray hash = QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex();
    m_filePath = stateFolder() + QStringLiteral("/order-") + QString::fromLatin1(hash.left(32))
            + QStringLiteral(".json");
}

QString OrderStore::stateFolder()
{
    // A relative XDG_STATE_HOME is invalid and ignored, as the base-directory rules say.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/pixwand");
}

Outcome<std::optional<SavedOrder>> OrderStore::load()
{
    const auto refuse = [&](const QString &why) {
        return Problem::because(QStringLiteral("Gespeicherte Reihenfolge %1 nicht verwendet: %2")
                                        .arg(displayPath(m_filePath), why),
                                m_filePath);
    };
    Outcome<SmallFile> file = SmallFile::read(m_filePath, kMaxBytes);
    m_looked = true;
    if (!file && file.problem().error == ENOENT) {
        m_known.reset();
        return std::optional<SavedOrder>();
    }
    if (!file) {
        m_known = onDisk();
        return refuse(file.problem().reason);
    }
    m_known = file->identity;
    Outcome<SavedOrder> order = SavedOrder::fromBytes(file->bytes);
    if (!order)
        return refuse(order.reason());
    if (order->folder != m_realFolder || order->subfolders != m_subfolders
        || order->prefix != m_prefix)
        return refuse(QStringLiteral("gehört zu einem anderen Verzeichnis"));
    return std::optional<SavedOrder>(std::move(order).value());
}

Outcome<void> OrderStore::save(SavedOrder order)
{
    order.folder = m_realFolder;
    order.subfolders = m_subfolders;
    order.prefix = m_prefix;
    // The orders tell which folders the user works on: for the user's eyes only.
    const QString folder = QFileInfo(m_filePath).absolutePath();
    const bool made = !QFileInfo::exists(folder);
    if (!QDir().mkpath(folder))
        return Problem::because(QStringLiteral("Kann Verzeichnis %1 nicht anlegen")
                                        .arg(QDir::toNativeSeparators(folder)),
                                folder);
    if (made)
        ::chmod(encodePath(folder).constData(), 0700);
    // Held from the check to the look at what was written, so that another window's save
    // falls before or after ours, never between. The kernel drops it when we end.
    const int lock = ::open(encodePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock >= 0) {
        while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) { }
    }
    // A file gone since is no order lost: the new one takes its place.
    const std::optional<FileIdentity> found = onDisk();
    Outcome<void> written = m_looked && found && found != m_known
            ? Outcome<void>(Problem::because(replacedText(), m_filePath))
            : write(order);
    if (written) {
        m_looked = true;
        m_known = onDisk();
    }
    if (lock >= 0)
        ::close(lock);
    return written;
}

Outcome<void> OrderStore::write(const SavedOrder &order)
{
    const AtomicFile::Result result
            = AtomicFile::write(m_filePath, order.toBytes(), AtomicFile::Sync::ToDisk);
    if (!result)
        return Problem::because(
                QStringLiteral("Kann Reihenfolge nicht in %1 speichern: %2")
                        .arg(QDir::toNativeSeparators(m_filePath), errorText(result.error)),
                m_filePath, result.error);
    return {};
}

std::optional<FileIdentity> OrderStore::onDisk() const
{
    struct stat info;
    if (::lstat(encodePath(m_filePath).constData(), &info) == 0)
        return FileIdentity::of(info);
    if (errno == ENOENT)
        return std::nullopt;
    return FileIdentity(); // there, but not to be looked at: not the file we know
}

QString OrderStore::replacedText()
{
    return QStringLiteral("Die Reihenfolge wurde inzwischen von einem anderen Fenster "
                          "gespeichert und wird hier nicht überschrieben. „Bilder Einlesen“ "
                          "übernimmt sie.");
}
