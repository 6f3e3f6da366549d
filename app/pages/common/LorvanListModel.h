#pragma once
// The way tiles of a feed (home, search, a channel) as a list model: one row per
// ShortLorvanModel, in the order received, pages appended. The tile delegate
// reads the whole record through RecordRole.

#include "records/ShortLorvanModel.h"

#include <QAbstractListModel>
#include <QList>
#include <QMetaType>

class LorvanListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        RecordRole = Qt::UserRole + 1, // ShortLorvanModel
        UuidRole,                      // QString
        PosterRole,                    // QUrl of poster_500, invalid when absent
    };

    explicit LorvanListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const ShortLorvanModel &at(int row) const { return m_items.at(row); }
    const QList<ShortLorvanModel> &items() const { return m_items; }
    void append(const QList<ShortLorvanModel> &items);
    // The whole list gives way to items (a reload's first page).
    void replace(const QList<ShortLorvanModel> &items);
    // Takes out every tile of this way (hidden by the viewer); false when none was there.
    bool removeWay(const QString &uuid);
    void clear();

private:
    QList<ShortLorvanModel> m_items;
};

Q_DECLARE_METATYPE(ShortLorvanModel)
