#include "RawProgressList.h"

#include "generated/S.h"
#include "pages/upload/RawProvider.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QToolButton>
#include <cmath>

namespace {
namespace LORVANS_UNITY_ID {

QString leftText(qint64 seconds) {
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace LORVANS_UNITY_ID
} // namespace

RawProgressList::RawProgressList(RawProvider *provider, QWidget *parent)
    : QWidget(parent)
    , m_provider(provider)
    , m_layout(new QVBoxLayout(this))
    , m_grow(new QPropertyAnimation(this, "maximumHeight", this)) {
    setObjectName(QStringLiteral("rawProgressList"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kRowGap);
    m_grow->setDuration(200);
    setMaximumHeight(0);
    connect(m_grow, &QPropertyAnimation::finished, this, [this] { setVisible(rowCount() > 0); });
    if (m_provider)
        connect(m_provider, &RawProvider::changed, this, &RawProgressList::refresh);
    refresh();
}

int RawProgressList::targetHeight() const {
    const int n = rowCount();
    return n == 0 ? 0 : n * kRowHeight + (n - 1) * kRowGap;
}

void RawProgressList::refresh() {
    const QList<RawProgress> entries = m_provider ? m_provider->progress() : QList<RawProgress>{};
    while (m_rows.size() > entries.size())
        delete m_rows.takeLast();
    while (m_rows.size() < entries.size()) {
        auto *row = new RawUploadRow(this);
        connect(row, &RawUploadRow::closeRequested, this, [this](const QString &wayId) {
            if (m_provider)
                m_provider->cancel(wayId);
        });
        m_layout->addWidget(row);
        m_rows.append(row);
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const RawProgress &p = entries.at(i);
        m_rows.at(i)->setEntry(p.wayId, p.label, p.value, p.bytesPerSecond, p.secondsLeft, p.total > 0);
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

void RawProgressList::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}

RawUploadRow::RawUploadRow(QWidget *parent)
    : QWidget(parent)
    , m_close(new QToolButton(this)) {
    setFixedHeight(RawProgressList::kRowHeight);
    m_close->setProperty("styleRole", QStringLiteral("bareButton"));
    m_close->setIcon(Icons::icon(QStringLiteral("close"), Theme::getTheme().onSurface, 18));
    m_close->setFixedSize(RawProgressList::kRowHeight, RawProgressList::kRowHeight);
    m_close->setCursor(Qt::PointingHandCursor);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(m_close);
    connect(m_close, &QToolButton::clicked, this, [this] { emit closeRequested(m_wayId); });
}

QString RawUploadRow::percentText() const {
    return QString::number(int(std::floor(m_value * 100))) + QStringLiteral("%");
}

void RawUploadRow::setEntry(const QString &wayId, const QString &label, double value, double bytesPerSecond,
                            std::optional<qint64> secondsLeft, bool onWire) {
    m_wayId = wayId;
    m_label = label;
    m_value = std::clamp(value, 0.0, 1.0);
    m_rate.clear();
    const S *s = S::current();
    if (s && onWire) {
        m_rate = s->transfer_rate(QLocale().toString(bytesPerSecond / 1024.0 / 1024.0, 'f', 1));
        if (secondsLeft)
            m_rate += QStringLiteral(" · ") + s->time_left(LORVANS_UNITY_ID::leftText(*secondsLeft));
    }
    if (s) {
        m_close->setToolTip(s->cancel_upload());
        m_close->setAccessibleName(s->cancel_upload());
    }
    setToolTip(m_label);
    setAccessibleName(m_label + QStringLiteral(", ") + percentText() +
                      (m_rate.isEmpty() ? QString() : QStringLiteral(", ") + m_rate));
    update();
}

void RawUploadRow::paintEvent(QPaintEvent *) {
    const ThemeData &t = Theme::getTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int h = height();
    p.setPen(Qt::NoPen);
    p.setBrush(t.panel);
    p.drawRoundedRect(QRectF(0, 0, h, h), 6, 6);

    QFont small = font();
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.8));
    const QFontMetrics fm(font());
    const int percentWidth = fm.horizontalAdvance(QStringLiteral("100%")) + 8;
    const int rateWidth = m_rate.isEmpty() ? 0 : fm.horizontalAdvance(m_rate) + 12;
    const int right = width() - m_close->width() - 4;
    const int left = h + 10;
    const int barRight = std::max(left + 20, right - percentWidth - rateWidth);

    p.setFont(small);
    p.setPen(t.onSurface);
    const QFontMetrics smallMetrics(small);
    p.drawText(QRect(left, 0, barRight - left, h / 2 + 2), Qt::AlignLeft | Qt::AlignBottom,
               smallMetrics.elidedText(m_label, Qt::ElideMiddle, barRight - left));
    const QRectF bar(left, h / 2.0 + 4, barRight - left, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(t.panel);
    p.drawRoundedRect(bar, 3, 3);
    if (m_value > 0) {
        p.setBrush(t.primary);
        p.drawRoundedRect(QRectF(bar.left(), bar.top(), std::max(6.0, bar.width() * m_value), bar.height()),
                          3, 3);
    }
    p.setFont(font());
    p.setPen(t.onSurface);
    p.drawText(QRect(barRight + 6, 0, percentWidth, h), Qt::AlignVCenter | Qt::AlignLeft, percentText());
    if (!m_rate.isEmpty()) {
        p.setPen(t.mutedText);
        p.drawText(QRect(barRight + 6 + percentWidth, 0, rateWidth, h), Qt::AlignVCenter | Qt::AlignLeft,
                   m_rate);
    }
}
