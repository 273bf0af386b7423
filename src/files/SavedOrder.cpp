/*
 * Turns the order a user gave a folder's pictures into JSON and back, and fits it to a new reading
 * of the folder. fromBytes takes a document whole or refuses it with a reason. restore goes over
 * the reading twice: first it matches pictures by their exact key, then the leftovers through the
 * other file of a RAW+JPEG pair; what still has no match goes in through insertByRule. Its result
 * names pictures by their index in the reading, not by key.
 */
#include "files/SavedOrder.h"

#include "files/RawNames.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

const QString kFormat = QStringLiteral("pixwand-order");
constexpr int kVersion = 1;

// JSON numbers are doubles, which hold whole numbers exactly up to 2^53; sizes and times within
// that come back from keysFromJson unchanged.
QJsonArray keysToJson(const QList<PictureKey> &keys)
{
    QJsonArray array;
    for (const PictureKey &key : keys)
        array.append(QJsonArray {key.path, double(key.size), double(key.modified)});
    return array;
}

// One bad entry refuses the whole list, so a damaged file cannot quietly lose a single picture; an
// empty array is a valid list.
std::optional<QList<PictureKey>> keysFromJson(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<PictureKey> keys;
    for (const QJsonValue &item : value.toArray()) {
        // An item that is no array gives an empty one here and so fails the size check.
        const QJsonArray fields = item.toArray();
        if (fields.size() != 3 || !fields.at(0).isString() || !fields.at(1).isDouble()
            || !fields.at(2).isDouble())
            return std::nullopt;
        keys.append({fields.at(0).toString(), qint64(fields.at(1).toDouble()),
                     qint64(fields.at(2).toDouble())});
    }
    return keys;
}

// The turned pictures as [path, size, modification time, quarter turns], in the order of
// the pictures and then the removed ones, so that the same order gives the same bytes.
QJsonArray turnsToJson(const QHash<PictureKey, int> &turns, const QList<PictureKey> &order)
{
    QJsonArray array;
    for (const PictureKey &key : order) {
        if (const int quarters = turns.value(key); quarters != 0) {
            array.append(QJsonArray {key.path, double(key.size), double(key.modified), quarters});
        }
    }
    return array;
}

// A file without the member turns nothing: it was written before turns were kept.
std::optional<QHash<PictureKey, int>> turnsFromJson(const QJsonValue &value)
{
    QHash<PictureKey, int> turns;
    if (value.isUndefined())
        return turns;
    if (!value.isArray())
        return std::nullopt;
    for (const QJsonValue &item : value.toArray()) {
        QJsonArray fields = item.toArray();
        // toInt falls back to -1 for a number that is not whole, so 1.5 is refused like a missing
        // field. 0 is refused too, since turnsToJson lists turned pictures only.
        const int quarters
                = fields.size() == 4 && fields.at(3).isDouble() ? fields.at(3).toInt(-1) : -1;
        if (quarters < 1 || quarters > 3)
            return std::nullopt;
        fields.removeLast();
        const std::optional<QList<PictureKey>> key = keysFromJson(QJsonArray {fields});
        if (!key)
            return std::nullopt;
        turns.insert(key->first(), quarters);
    }
    return turns;
}

} // namespace

QByteArray SavedOrder::toBytes() const
{
    QJsonObject object;
    object.insert(QStringLiteral("format"), kFormat);
    object.insert(QStringLiteral("version"), kVersion);
    object.insert(QStringLiteral("folder"), folder);
    object.insert(QStringLiteral("subfolders"), subfolders);
    object.insert(QStringLiteral("prefix"), prefix);
    object.insert(QStringLiteral("rule"),
                  rule == OrderRule::Time ? QStringLiteral("time") : QStringLiteral("name"));
    object.insert(QStringLiteral("saved"), saved.toUTC().toString(Qt::ISODateWithMs));
    object.insert(QStringLiteral("pictures"), keysToJson(pictures));
    object.insert(QStringLiteral("removed"), keysToJson(removed));
    // Only when there are turns, so that an order without any reads as before they existed.
    if (const QJsonArray turned = turnsToJson(turns, pictures + removed); !turned.isEmpty())
        object.insert(QStringLiteral("turns"), turned);
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

Outcome<SavedOrder> SavedOrder::fromBytes(const QByteArray &bytes)
{
    const auto refuse = [](const QString &why) { return Problem::because(why); };
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return refuse(QStringLiteral("beschädigt"));
    const QJsonObject object = document.object();
    if (object.value(QStringLiteral("format")).toString() != kFormat)
        return refuse(QStringLiteral("keine Reihenfolge von Pixwand"));
    // A missing version reads as 0 and is refused here, before any member whose form may depend on
    // the version is looked at.
    if (object.value(QStringLiteral("version")).toInt() != kVersion)
        return refuse(QStringLiteral("unbekannte Version"));
    SavedOrder order;
    const QString rule = object.value(QStringLiteral("rule")).toString();
    const std::optional<QList<PictureKey>> pictures
            = keysFromJson(object.value(QStringLiteral("pictures")));
    const std::optional<QList<PictureKey>> removed
            = keysFromJson(object.value(QStringLiteral("removed")));
    const std::optional<QHash<PictureKey, int>> turns
            = turnsFromJson(object.value(QStringLiteral("turns")));
    // A missing or unreadable time gives an invalid QDateTime, which the check below refuses.
    order.saved = QDateTime::fromString(object.value(QStringLiteral("saved")).toString(),
                                        Qt::ISODateWithMs);
    if (!pictures || !removed || !turns || !order.saved.isValid()
        || (rule != QLatin1String("name") && rule != QLatin1String("time"))
        || !object.value(QStringLiteral("folder")).isString()
        || !object.value(QStringLiteral("subfolders")).isBool()
        || !object.value(QStringLiteral("prefix")).isString())
        return refuse(QStringLiteral("beschädigt"));
    order.folder = object.value(QStringLiteral("folder")).toString();
    order.subfolders = object.value(QStringLiteral("subfolders")).toBool();
    order.prefix = object.value(QStringLiteral("prefix")).toString();
    order.rule = rule == QLatin1String("time") ? OrderRule::Time : OrderRule::Name;
    order.pictures = *pictures;
    order.removed = *removed;
    order.turns = *turns;
    return order;
}

namespace {

// The saved keys that a picture of a RAW+JPEG pair may stand in for, by their pair stem: after
// a switch between the pair's files the picture is the other file, and keeps its place.
class PairPartners
{
public:
    // Keeps a reference to keys, so the list must outlive this object; restore passes the order's
    // own lists. Names with an empty stem cannot have a partner and are not entered.
    explicit PairPartners(const QList<PictureKey> &keys)
        : m_keys(keys)
    {
        for (int i = 0; i < keys.size(); ++i) {
            if (const QString stem = rawPairStem(keys.at(i).path); !stem.isEmpty())
                m_byStem.insert(stem, i);
        }
    }
    // The index of a saved key not taken yet whose file pairs with path, else -1; taken then.
    int take(const QString &path)
    {
        const QString stem = rawPairStem(path);
        if (stem.isEmpty())
            return -1;
        // Entries with equal keys lie next to each other in a QMultiHash, so the walk can end at
        // the first other stem. A stem may have both its raw and its JPEG saved; couldBePair picks
        // the one that complements path, so a raw does not take another raw's place.
        for (auto it = m_byStem.find(stem); it != m_byStem.end() && it.key() == stem; ++it) {
            if (!m_taken.contains(it.value()) && couldBePair(path, m_keys.at(it.value()).path)) {
                m_taken.insert(it.value());
                return it.value();
            }
        }
        return -1;
    }
    void markTaken(int index) { m_taken.insert(index); }

private:
    const QList<PictureKey> &m_keys;
    QMultiHash<QString, int> m_byStem;
    QSet<int> m_taken;
};

} // namespace

OrderRestore SavedOrder::restore(const QList<PictureKey> &read,
                                 const std::function<bool(int, int)> &comesBefore) const
{
    QHash<PictureKey, int> place;
    for (int i = 0; i < pictures.size(); ++i)
        place.insert(pictures.at(i), i);
    QHash<PictureKey, int> removedPlace;
    for (int i = 0; i < removed.size(); ++i)
        removedPlace.insert(removed.at(i), i);

    OrderRestore result;
    result.saved = saved;
    result.rule = rule;
    QList<std::pair<int, int>> known; // saved place, reading index
    QList<int> unknown;
    PairPartners placedPartners(pictures);
    PairPartners removedPartners(removed);
    for (int i = 0; i < read.size(); ++i) {
        // Removed pictures keep their turns too, for when they are brought back.
        if (const int quarters = turns.value(read.at(i)); quarters != 0)
            result.turns.insert(i, quarters);
        if (const auto found = place.constFind(read.at(i)); found != place.cend()) {
            known.append({found.value(), i});
            // Without this mark the second pass could give the place away again: with only
            // IMG_1.JPG saved but both files read, the JPEG keeps its place and IMG_1.CR2 counts
            // as added.
            placedPartners.markTaken(found.value());
        } else if (const auto gone = removedPlace.constFind(read.at(i));
                   gone != removedPlace.cend()) {
            ++result.removed;
            removedPartners.markTaken(gone.value());
        } else {
            unknown.append(i);
        }
    }
    // Only then the other file of a pair, so that a file known by its own key keeps its own.
    QList<int> added;
    for (int i : std::as_const(unknown)) {
        // With IMG_1.JPG saved at place 4 and only IMG_1.CR2 read, the raw found no key above and
        // gets place 4 here. Kept pictures are asked before removed ones, so a stem with free
        // partners in both lists counts as kept.
        if (const int partner = placedPartners.take(read.at(i).path); partner >= 0) {
            known.append({partner, i});
            // The turn is stored under the partner's key, which the lookup by the picture's own
            // key in the first pass does not see.
            if (const int quarters = turns.value(pictures.at(partner)); quarters != 0)
                result.turns.insert(i, quarters);
        } else if (const int gone = removedPartners.take(read.at(i).path); gone >= 0) {
            ++result.removed;
            if (const int quarters = turns.value(removed.at(gone)); quarters != 0)
                result.turns.insert(i, quarters);
        } else {
            added.append(i);
        }
    }
    // Pairs sort by saved place, then by reading index. With A, B, C saved and C, X, A read, known
    // goes from (2,0), (0,2) to (0,2), (2,0): the order is 2, 0 followed or split by X, with one
    // picture gone and one added.
    std::sort(known.begin(), known.end());
    // The same key twice (a folder read through two links to one file) keeps one place each.
    result.gone = qMax(0, int(pictures.size() - known.size()));
    for (const auto &[savedPlace, index] : known)
        result.order.append(index);
    // Counted before the list is moved away in the next call.
    result.added = int(added.size());
    insertByRule(result.order, std::move(added), comesBefore);
    return result;
}

// comesBefore must be a strict ordering, as std::stable_sort requires; indices it holds equal keep
// their sequence. The order itself need not follow the rule, so the first later picture decides
// wherever it stands: B put into D, A, C gives B, D, A, C.
void SavedOrder::insertByRule(QList<int> &order, QList<int> added,
                              const std::function<bool(int, int)> &comesBefore)
{
    std::stable_sort(added.begin(), added.end(), comesBefore);
    for (int index : added) {
        const auto after = std::find_if(order.begin(), order.end(),
                                        [&](int other) { return comesBefore(index, other); });
        order.insert(after, index);
    }
}
