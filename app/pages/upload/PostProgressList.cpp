/*
 * Keeps the rows of the upload queue in step with PostProvider: each changed signal rebuilds the
 * entries, and a row's cancel goes back as the job's id, carried as text in the row key.
 */
#include "PostProgressList.h"

#include "pages/upload/PostProvider.h"

PostProgressList::PostProgressList(PostProvider *provider, QWidget *parent)
    : UploadRowList(parent)
    , m_provider(provider) {
    setObjectName(QStringLiteral("postProgressList"));
    if (m_provider) {
        connect(m_provider, &PostProvider::changed, this, &PostProgressList::refresh);
        connect(this, &UploadRowList::cancelRequested, m_provider,
                [this](const QString &key) { m_provider->cancel(key.toInt()); });
    }
    // Jobs queued before this list existed show at once.
    refresh();
}

void PostProgressList::refresh() {
    QList<UploadRowEntry> entries;
    if (m_provider) {
        for (const PostProgress &p : m_provider->progress())
            entries.append(
                {QString::number(p.id), QString(), p.value, p.bytesPerSecond, p.secondsLeft, p.total > 0});
    }
    showEntries(entries);
}
