/*
 * Offers the purchases to an item view as flat, read-only rows; the rows change only as a whole,
 * through setPurchases().
 */
#include "PurchaseListModel.h"

PurchaseListModel::PurchaseListModel(QObject *parent)
    : QAbstractListModel(parent) {}

void PurchaseListModel::setPurchases(QList<PurchasedItem> purchases) {
    beginResetModel();
    m_purchases = std::move(purchases);
    endResetModel();
}

int PurchaseListModel::rowCount(const QModelIndex &parent) const {
    // A valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_purchases.size());
}

QVariant PurchaseListModel::data(const QModelIndex &index, int role) const {
    // Turns away foreign, invalid and out-of-range indexes, so at() below always gets an existing
    // row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PurchasedLorvan &way = m_purchases.at(index.row()).lorvan();
    switch (role) {
    case Qt::DisplayRole:
        return way.street();
    case WayIdRole:
        return way.uuid();
    case PosterRole:
        return way.poster().poster250();
    case RawCountRole:
        // Lets the page work out a row's height before its card exists.
        return int(way.raw().size());
    default:
        return {};
    }
}

QHash<int, QByteArray> PurchaseListModel::roleNames() const {
    return {
        {Qt::DisplayRole, "street"}, {WayIdRole, "uuid"}, {PosterRole, "poster"}, {RawCountRole, "rawCount"}};
}
