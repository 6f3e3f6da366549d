#pragma once
// Tells every list that shows way tiles (the feed, the search, channel pages) that the
// viewer has hidden a way or all ways of its author, so they stop showing it at once
// rather than at their next reload.

#include <QObject>
#include <QString>

class HiddenContent : public QObject {
    Q_OBJECT
public:
    // The one notifier of the run (created on first use).
    static HiddenContent &shared();

    void wayHidden(const QString &wayId) { emit hidden(wayId, false, QString()); }
    void authorHidden(const QString &wayId, const QString &authorId) { emit hidden(wayId, true, authorId); }

signals:
    // The way is hidden; with byAuthor, every way of its author (authorId) is.
    void hidden(const QString &wayId, bool byAuthor, const QString &authorId);

private:
    HiddenContent() = default;
};
