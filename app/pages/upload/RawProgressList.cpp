/*
 * Mirrors RawProvider's uploads as rows: each changed signal rebuilds the entries from progress(),
 * keyed by way id, and a row's cancel hands that key back to the provider.
 */
#include "RawProgressList.h"

#include "pages/upload/RawProvider.h"

RawProgressList::RawProgressList(RawProvider *provider, QWidget *parent)
    : UploadRowList(parent)
    , m_provider(provider) {
    setObjectName(QStringLiteral("rawProgressList"));
    if (m_provider) {
        connect(m_provider, &RawProvider::changed, this, &RawProgressList::refresh);
        connect(this, &UploadRowList::cancelRequested, m_provider,
                [this](const QString &wayId) { m_provider->cancel(wayId); });
    }
    // Without a provider this shows an empty list.
    refresh();
}

void RawProgressList::refresh() {
    QList<UploadRowEntry> entries;
    if (m_provider) {
        for (const RawProgress &p : m_provider->progress())
            entries.append({p.wayId, p.label, p.value, p.bytesPerSecond, p.secondsLeft, p.total > 0});
    }
    showEntries(entries);
}
