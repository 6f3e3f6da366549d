/*
 * Holds the records in one list and announces each change to it in the form views expect: added
 * pages as inserted rows, a new list as a reset, a hidden way as single row removals. The list is
 * changed only between the matching begin and end calls, so a view never sees a row count that
 * differs from what it was told. Reads go through data, which picks a field of the record by role.
 */
#include "LorvanListModel.h"

#include <QUrl>

LorvanListModel::LorvanListModel(QObject *parent)
    : QAbstractListModel(parent) {}

int LorvanListModel::rowCount(const QModelIndex &parent) const {
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant LorvanListModel::data(const QModelIndex &index, int role) const {
    // Turns away an index of another model or one out of range, so the lookup below gets an
    // existing row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ShortLorvanModel &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return item.street();
    case Qt::AccessibleTextRole: {
        // What a reader says for the tile: its title (the kind of way) and its place.
        const QString kind = item.typeContent() ? item.typeContent()->name() : QString();
        return kind.isEmpty() ? item.street() : kind + QStringLiteral(", ") + item.street();
    }
    case RecordRole:
        return QVariant::fromValue(item);
    case UuidRole:
        return item.uuid();
    case PosterRole: {
        const auto poster = item.poster();
        if (poster && poster->poster500())
            return QUrl(*poster->poster500());
        return QUrl();
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> LorvanListModel::roleNames() const {
    // Starts from the base class's names so that the standard roles keep theirs.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(RecordRole, "record");
    names.insert(UuidRole, "uuid");
    names.insert(PosterRole, "poster");
    return names;
}

void LorvanListModel::append(const QList<ShortLorvanModel> &items) {
    // The last row passed below is inclusive: 10 items added to 20 rows announce rows 20 to 29. An
    // empty page would put the last row before the first.
    if (items.isEmpty())
        return;
    const int first = int(m_items.size());
    beginInsertRows({}, first, first + int(items.size()) - 1);
    m_items.append(items);
    endInsertRows();
}

void LorvanListModel::replace(const QList<ShortLorvanModel> &items) {
    // A reset invalidates the persistent indexes views hold, so nothing keeps pointing at a row of
    // the old list.
    beginResetModel();
    m_items = items;
    endResetModel();
}

bool LorvanListModel::removeWay(const QString &uuid) {
    bool removed = false;
    // From the end, so the rows still to look at keep their numbers.
    for (int row = int(m_items.size()) - 1; row >= 0; --row) {
        if (m_items.at(row).uuid() != uuid)
            continue;
        // Each match is announced alone, since copies of a way need not be adjacent.
        beginRemoveRows({}, row, row);
        m_items.removeAt(row);
        endRemoveRows();
        removed = true;
    }
    return removed;
}

void LorvanListModel::clear() {
    if (m_items.isEmpty())
        return;
    beginResetModel();
    m_items.clear();
    endResetModel();
}
