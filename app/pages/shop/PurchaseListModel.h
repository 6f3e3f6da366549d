#pragma once
// The library's purchases as a list model, in the server's order: the way's street as the
// display text, its identifier, poster address and number of raw files, and the whole
// purchase for the card that shows it.

#include "records/PurchasedItem.h"

#include <QAbstractListModel>
#include <QList>

class PurchaseListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { WayIdRole = Qt::UserRole + 1, PosterRole, RawCountRole };

    explicit PurchaseListModel(QObject *parent = nullptr);

    // Replaces the rows (a model reset).
    void setPurchases(QList<PurchasedItem> purchases);
    // The purchase of a valid row.
    const PurchasedItem &purchase(int row) const { return m_purchases.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<PurchasedItem> m_purchases;
};
