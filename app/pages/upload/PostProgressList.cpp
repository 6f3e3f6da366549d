#include "PostProgressList.h"

#include "generated/S.h"
#include "pages/upload/PostProvider.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QToolButton>
#include <cmath>

namespace {
namespace LORVANS_UNITY_ID {

QString durationText(qint64 seconds) {
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace LORVANS_UNITY_ID
} // namespace

PostProgressList::PostProgressList(PostProvider *provider, QWidget *parent)
    : QWidget(parent)
    , m_provider(provider)
    , m_layout(new QVBoxLayout(this))
    , m_grow(new QPropertyAnimation(this, "maximumHeight", this)) {
    setObjectName(QStringLiteral("postProgressList"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kRowGap);
    m_grow->setDuration(200);
    setMaximumHeight(0);
    connect(m_grow, &QPropertyAnimation::finished, this, [this] { setVisible(rowCount() > 0); });
    if (m_provider)
        connect(m_provider, &PostProvider::changed, this, &PostProgressList::refresh);
    refresh();
}

int PostProgressList::targetHeight() const {
    const int n = rowCount();
    return n == 0 ? 0 : n * kRowHeight + (n - 1) * kRowGap;
}

void PostProgressList::refresh() {
    const QList<PostProgress> entries = m_provider ? m_provider->progress() : QList<PostProgress>{};
    while (m_rows.size() > entries.size())
        delete m_rows.takeLast();
    while (m_rows.size() < entries.size()) {
        auto *row = new UploadRow(this);
        connect(row, &UploadRow::cancelRequested, this, [this](int id) {
            if (m_provider)
                m_provider->cancel(id);
        });
        m_layout->addWidget(row);
        m_rows.append(row);
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const PostProgress &p = entries.at(i);
        m_rows.at(i)->setEntry(p.id, p.value, p.bytesPerSecond, p.secondsLeft, p.total > 0);
    }
    const int target = targetHeight();
    if (m_grow->endValue().toInt() != target || m_grow->state() != QAbstractAnimation::Running) {
        m_grow->stop();
        m_grow->setStartValue(maximumHeight());
        m_grow->setEndValue(target);
        m_grow->start();
    }
    setVisible(!entries.isEmpty() || maximumHeight() > 0);
}

void PostProgressList::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}

UploadRow::UploadRow(QWidget *parent)
    : QWidget(parent)
    , m_cancel(new QToolButton(this)) {
    setFixedHeight(PostProgressList::kRowHeight);
    m_cancel->setProperty("styleRole", QStringLiteral("bareButton"));
    m_cancel->setIcon(Icons::icon(QStringLiteral("close"), Theme::getTheme().onSurface, 18));
    m_cancel->setFixedSize(PostProgressList::kRowHeight, PostProgressList::kRowHeight);
    m_cancel->setCursor(Qt::PointingHandCursor);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(m_cancel);
    connect(m_cancel, &QToolButton::clicked, this, [this] { emit cancelRequested(m_id); });
}

QString UploadRow::percentText() const {
    return QString::number(int(std::floor(m_value * 100))) + QStringLiteral("%");
}

void UploadRow::setEntry(int id, double value, double bytesPerSecond, std::optional<qint64> secondsLeft,
                         bool onWire) {
    m_id = id;
    m_value = std::clamp(value, 0.0, 1.0);
    m_rate.clear();
    if (const S *s = S::current(); s && onWire) {
        m_rate = s->transfer_rate(QLocale().toString(bytesPerSecond / 1024.0 / 1024.0, 'f', 1));
        if (secondsLeft)
            m_rate += QStringLiteral(" · ") + s->time_left(LORVANS_UNITY_ID::durationText(*secondsLeft));
    }
    if (const S *s = S::current()) {
        m_cancel->setToolTip(s->cancel_upload());
        m_cancel->setAccessibleName(s->cancel_upload());
    }
    setAccessibleName(percentText() + (m_rate.isEmpty() ? QString() : QStringLiteral(", ") + m_rate));
    update();
}

void UploadRow::paintEvent(QPaintEvent *) {
    const ThemeData &t = Theme::getTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int h = height();
    // The square stands where the job's picture will go.
    p.setPen(Qt::NoPen);
    p.setBrush(t.panel);
    p.drawRoundedRect(QRectF(0, 0, h, h), 6, 6);

    const QFontMetrics fm(font());
    const int percentWidth = fm.horizontalAdvance(QStringLiteral("100%")) + 8;
    const int rateWidth = m_rate.isEmpty() ? 0 : fm.horizontalAdvance(m_rate) + 12;
    const int right = width() - m_cancel->width() - 4;
    const int barLeft = h + 10;
    const int barRight = std::max(barLeft + 20, right - percentWidth - rateWidth);
    const QRectF bar(barLeft, h / 2.0 - 4, barRight - barLeft, 8);
    p.setBrush(t.panel);
    p.drawRoundedRect(bar, 4, 4);
    if (m_value > 0) {
        p.setBrush(t.primary);
        p.drawRoundedRect(QRectF(bar.left(), bar.top(), std::max(8.0, bar.width() * m_value), bar.height()),
                          4, 4);
    }
    p.setPen(t.onSurface);
    p.drawText(QRect(barRight + 6, 0, percentWidth, h), Qt::AlignVCenter | Qt::AlignLeft, percentText());
    if (!m_rate.isEmpty()) {
        p.setPen(t.mutedText);
        p.drawText(QRect(barRight + 6 + percentWidth, 0, rateWidth, h), Qt::AlignVCenter | Qt::AlignLeft,
                   m_rate);
    }
}
