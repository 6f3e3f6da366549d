/*
 * Shows running uploads as a list of painted rows that opens and closes smoothly. showEntries()
 * takes the complete current set, matches the number of rows to it, hands each row its entry and
 * animates the list's maximum height. A row turns its entry into a value between 0 and 1 and
 * ready-made texts in setEntry(); painting and assistive technology both read from those. A click
 * on a row's button goes back out through the list as cancelRequested with the row's current key.
 */
#include "UploadRows.h"

#include "generated/S.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QToolButton>
#include <cmath>

namespace {
namespace LORVANS_UNITY_ID {

// Hours appear from 3600 seconds on, and the parts after the first are padded to two digits: 65
// gives "1:05", 3725 gives "1:02:05".
QString durationText(qint64 seconds) {
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// A row as assistive technology sees it: a progress bar named by its label, its value the
// whole percent, described by the throughput and time left while a file is on the wire.
class RowAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit RowAccessible(UploadRow *row)
        : QAccessibleWidget(row, QAccessible::ProgressBar) {}
    UploadRow *row() const { return static_cast<UploadRow *>(widget()); }

    // Other texts, the name among them, come from the base class, which reads the accessible name
    // that setEntry() puts on the widget.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return row()->percentText();
        if (t == QAccessible::Description)
            return row()->rateText();
        return QAccessibleWidget::text(t);
    }
    // The cast matters: with two base classes the value interface lies at another address than the
    // object, and a void pointer would lose that difference.
    void *interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override { return int(std::floor(row()->value() * 100)); }
    void setCurrentValue(const QVariant &) override {} // an upload's progress is not set by hand
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }
};

// Qt asks by class name, so the string must follow if UploadRow is renamed. Null leaves other
// widgets to other factories, and the name check is what makes the static_cast valid.
QAccessibleInterface *rowFactory(const QString &className, QObject *object) {
    if (className == QLatin1String("UploadRow") && object && object->isWidgetType())
        return new RowAccessible(static_cast<UploadRow *>(object));
    return nullptr;
}

} // namespace LORVANS_UNITY_ID
} // namespace

UploadRowList::UploadRowList(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_grow(new QPropertyAnimation(this, "maximumHeight", this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kRowGap);
    m_grow->setDuration(200);
    setMaximumHeight(0);
    // Hiding waits for the end of the animation, so the last row can be seen closing.
    connect(m_grow, &QPropertyAnimation::finished, this, [this] { setVisible(rowCount() > 0); });
}

int UploadRowList::targetHeight() const {
    const int n = rowCount();
    // Gaps lie between rows only: three rows make three heights and two gaps. Zero is handled
    // apart, as the formula would give minus one gap.
    return n == 0 ? 0 : n * kRowHeight + (n - 1) * kRowGap;
}

// Rows belong to positions, not to uploads. When a, b, c becomes b, c, the last row is deleted and
// the first two take over b and c, so a row's key can change during its life.
void UploadRowList::showEntries(const QList<UploadRowEntry> &entries) {
    while (m_rows.size() > entries.size())
        delete m_rows.takeLast();
    while (m_rows.size() < entries.size()) {
        auto *row = new UploadRow(this);
        connect(row, &UploadRow::cancelRequested, this, &UploadRowList::cancelRequested);
        m_layout->addWidget(row);
        m_rows.append(row);
    }
    for (qsizetype i = 0; i < entries.size(); ++i)
        m_rows.at(i)->setEntry(entries.at(i));
    const int target = targetHeight();
    // Progress updates arrive while the list is still moving; starting over each time would keep
    // setting the 200 ms back. A new target starts from the height reached so far, so the list
    // does not jump.
    if (m_grow->endValue().toInt() != target || m_grow->state() != QAbstractAnimation::Running) {
        m_grow->stop();
        m_grow->setStartValue(maximumHeight());
        m_grow->setEndValue(target);
        m_grow->start();
    }
    // An emptied list stays visible while it still has height; the finished handler then hides it.
    setVisible(!entries.isEmpty() || maximumHeight() > 0);
}

void UploadRowList::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}

UploadRow::UploadRow(QWidget *parent)
    : QWidget(parent)
    , m_cancel(new QToolButton(this)) {
    // A static local runs its initialiser once, so the factory is installed with the first row and
    // not again for every further one.
    static const bool accessible = [] {
        QAccessible::installFactory(&LORVANS_UNITY_ID::rowFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    setFixedHeight(UploadRowList::kRowHeight);
    m_cancel->setProperty("styleRole", QStringLiteral("bareButton"));
    m_cancel->setIcon(Icons::icon(QStringLiteral("close"), Theme::getTheme().onSurface, 18));
    m_cancel->setFixedSize(UploadRowList::kRowHeight, UploadRowList::kRowHeight);
    m_cancel->setCursor(Qt::PointingHandCursor);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(m_cancel);
    // The key is read at the click, not when connecting, so a reused row cancels the upload it
    // shows now.
    connect(m_cancel, &QToolButton::clicked, this, [this] { emit cancelRequested(m_key); });
}

QString UploadRow::percentText() const {
    // Rounded down, so 0.996 reads "99%" and "100%" appears only at the full value.
    return QString::number(int(std::floor(m_value * 100))) + QStringLiteral("%");
}

void UploadRow::setEntry(const UploadRowEntry &entry) {
    m_key = entry.key;
    m_label = entry.label;
    m_value = std::clamp(entry.value, 0.0, 1.0);
    m_rate.clear();
    const S *s = S::current();
    if (s && entry.onWire) {
        // Bytes are turned into units of 1024 × 1024 with one decimal in the default locale's
        // style: 1572864 bytes a second give 1.5. The time left follows only if the entry has one.
        m_rate = s->transfer_rate(QLocale().toString(entry.bytesPerSecond / 1024.0 / 1024.0, 'f', 1));
        if (entry.secondsLeft)
            m_rate +=
                QStringLiteral(" · ") + s->time_left(LORVANS_UNITY_ID::durationText(*entry.secondsLeft));
    }
    if (s) {
        m_cancel->setToolTip(s->cancel_upload());
        m_cancel->setAccessibleName(s->cancel_upload());
    }
    setToolTip(m_label);
    // The percent is always spoken; the label goes before it and the rate after it when they are
    // not empty.
    QStringList spoken{percentText()};
    if (!m_label.isEmpty())
        spoken.prepend(m_label);
    if (!m_rate.isEmpty())
        spoken.append(m_rate);
    setAccessibleName(spoken.join(QStringLiteral(", ")));
    // The change event is built only while assistive technology is in use.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, int(std::floor(m_value * 100)));
        QAccessible::updateAccessibility(&changed);
    }
    update();
}

void UploadRow::paintEvent(QPaintEvent *) {
    const ThemeData &t = Theme::getTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int h = height();
    // The square stands where the upload's picture will go.
    p.setPen(Qt::NoPen);
    p.setBrush(t.panel);
    p.drawRoundedRect(QRectF(0, 0, h, h), 6, 6);

    const QFontMetrics fm(font());
    // Measured for the widest text, so the end of the bar does not shift as the percent gains
    // digits.
    const int percentWidth = fm.horizontalAdvance(QStringLiteral("100%")) + 8;
    const int rateWidth = m_rate.isEmpty() ? 0 : fm.horizontalAdvance(m_rate) + 12;
    const int right = width() - m_cancel->width() - 4;
    const int left = h + 10;
    // The bar ends where the percent and the rate begin, but keeps at least 20 pixels in a narrow
    // row. In a row 40 high and 400 wide, with 40 for the percent and no rate, it runs from 50 to
    // 316.
    const int barRight = std::max(left + 20, right - percentWidth - rateWidth);
    QRectF bar(left, h / 2.0 - 4, barRight - left, 8);
    if (!m_label.isEmpty()) {
        // The label in small type above a thinner bar.
        QFont small = font();
        small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.8));
        p.setFont(small);
        p.setPen(t.onSurface);
        // Shortened in the middle, so both the start and the end of a long label stay readable.
        p.drawText(QRect(left, 0, barRight - left, h / 2 + 2), Qt::AlignLeft | Qt::AlignBottom,
                   QFontMetrics(small).elidedText(m_label, Qt::ElideMiddle, barRight - left));
        // The percent and the rate were measured in the normal font, so it must be back before
        // they are drawn.
        p.setFont(font());
        p.setPen(Qt::NoPen);
        bar = QRectF(left, h / 2.0 + 4, barRight - left, 6);
    }
    const qreal radius = bar.height() / 2;
    p.setBrush(t.panel);
    p.drawRoundedRect(bar, radius, radius);
    if (m_value > 0) {
        p.setBrush(t.primary);
        // The filled part is at least as wide as it is high, so its round ends keep their shape:
        // 1% of a bar 200 wide would be 2 pixels but is drawn 6 or 8 wide. At zero nothing is
        // filled.
        p.drawRoundedRect(
            QRectF(bar.left(), bar.top(), std::max(bar.height(), bar.width() * m_value), bar.height()),
            radius, radius);
    }
    p.setPen(t.onSurface);
    p.drawText(QRect(barRight + 6, 0, percentWidth, h), Qt::AlignVCenter | Qt::AlignLeft, percentText());
    if (!m_rate.isEmpty()) {
        p.setPen(t.mutedText);
        p.drawText(QRect(barRight + 6 + percentWidth, 0, rateWidth, h), Qt::AlignVCenter | Qt::AlignLeft,
                   m_rate);
    }
}
