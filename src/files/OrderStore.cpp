/*
 * Keeps a folder's picture order in a JSON file whose name is derived from the folder's canonical
 * path, the subfolder setting and the prefix. The constructor works out that path once, and load
 * and save both use it. save stamps the same three values into the order it writes, and load
 * compares them again before it hands an order out. An absent file is a success without a value; a
 * file that cannot be used comes back as a Problem with a German reason.
 */
#include "files/OrderStore.h"

#include "files/AtomicFile.h"
#include "files/CanonicalFolder.h"
#include "files/ErrorText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>

namespace {

// An order file is a few dozen bytes a picture; anything far beyond is no order of ours.
constexpr qint64 kMaxBytes = qint64(64) << 20;

} // namespace

OrderStore::OrderStore(const QString &folder, bool subfolders, const QString &prefix)
    : m_realFolder(canonicalFolder(folder))
    , m_subfolders(subfolders)
    , m_prefix(prefix)
{
    // The zero bytes keep the three parts apart, since a path cannot contain one. Changing the
    // parts, their order or the separators gives every folder a new file name, and orders saved
    // earlier are no longer found.
    QByteArray identity = m_realFolder.toUtf8();
    identity += '\0';
    identity += subfolders ? '1' : '0';
    identity += '\0';
    identity += prefix.toUtf8();
    // Half of the 64 hex digits are kept; the file name has the same length however long the
    // folder's path is.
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

Outcome<std::optional<SavedOrder>> OrderStore::load() const
{
    QFile file(m_filePath);
    // No saved order is the normal case for a folder not sorted before, so it must not reach the
    // caller as a Problem.
    if (!file.exists())
        return std::optional<SavedOrder>();
    const auto refuse = [&](const QString &why) {
        return Problem::because(QStringLiteral("Gespeicherte Reihenfolge %1 nicht verwendet: %2")
                                        .arg(QDir::toNativeSeparators(m_filePath), why),
                                m_filePath);
    };
    errno = 0; // Qt refuses a folder without an errno of its own
    if (!file.open(QIODevice::ReadOnly))
        return refuse(errorText(file, errno));
    // Asked before readAll, so that an oversized file is not pulled into memory; exactly 64 MiB
    // still passes.
    if (file.size() > kMaxBytes)
        return refuse(QStringLiteral("zu groß"));
    Outcome<SavedOrder> order = SavedOrder::fromBytes(file.readAll());
    if (!order)
        return refuse(order.reason());
    // The file name holds only a shortened hash, so the values inside decide. This also refuses an
    // order file copied here from another folder.
    if (order->folder != m_realFolder || order->subfolders != m_subfolders
        || order->prefix != m_prefix)
        return refuse(QStringLiteral("gehört zu einem anderen Verzeichnis"));
    return std::optional<SavedOrder>(std::move(order).value());
}

Outcome<void> OrderStore::save(SavedOrder order) const
{
    // Whatever the caller left in these fields is replaced; otherwise the next load would refuse
    // the file as another folder's.
    order.folder = m_realFolder;
    order.subfolders = m_subfolders;
    order.prefix = m_prefix;
    // The orders tell which folders the user works on: for the user's eyes only.
    const QString folder = QFileInfo(m_filePath).absolutePath();
    // Must be asked before mkpath, which also succeeds for a folder that already exists. Only a
    // folder made here gets mode 0700; one that was there keeps the mode its owner gave it.
    const bool made = !QFileInfo::exists(folder);
    if (!QDir().mkpath(folder))
        return Problem::because(QStringLiteral("Kann Verzeichnis %1 nicht anlegen")
                                        .arg(QDir::toNativeSeparators(folder)),
                                folder);
    if (made)
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    const AtomicFile::Result result
            = AtomicFile::write(m_filePath, order.toBytes(), AtomicFile::Sync::ToDisk);
    if (!result)
        return Problem::because(
                QStringLiteral("Kann Reihenfolge nicht in %1 speichern: %2")
                        .arg(QDir::toNativeSeparators(m_filePath), errorText(result.error)),
                m_filePath, result.error);
    return {};
}
