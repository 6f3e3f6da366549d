/*
 * Shows one file's number beside two icon buttons and passes their clicks on as signals without
 * arguments; the owner, which knows the file, adds the ids. The texts are renewed by rebuild(),
 * while the busy state lives in a flag and the download icon alone.
 */
#include "RawChip.h"

#include "KeyToolButton.h"
#include "generated/S.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int rawChipRadius = 12;
constexpr int rawChipIconSize = 24;
} // namespace

RawChip::RawChip(int number, const QString &rawId, QWidget *parent)
    : QWidget(parent)
    , m_number(number)
    , m_rawId(rawId)
    , m_label(new QLabel(QString::number(number)))
    , m_download(
          new KeyToolButton(QStringLiteral("download"), QStringLiteral("downloadRaw"), rawChipIconSize))
    , m_info(new KeyToolButton(QStringLiteral("info"), QStringLiteral("rawInfo"), rawChipIconSize)) {
    setObjectName(QStringLiteral("rawChip"));
    // PurchaseCard::heightFor reckons with these same constants, so a chip of another size would
    // no longer fit the computed card height.
    setFixedSize(kWidth, kHeight);
    m_label->setObjectName(QStringLiteral("rawNumber"));
    m_label->setFont(Theme::darkThemeData().font(TextStyle::TitleMedium));
    m_download->setFixedSize(40, 40);
    m_info->setFixedSize(40, 40);
    auto *layout = new QHBoxLayout(this);
    // Leaves 48 - 8 = 40 in height, just the buttons' size, and 150 - 20 - 8 - 80 = 42 in width
    // for the number.
    layout->setContentsMargins(14, 4, 6, 4);
    layout->setSpacing(4);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_download);
    layout->addWidget(m_info);
    setTabOrder(m_download, m_info);
    connect(m_download, &QToolButton::clicked, this, &RawChip::downloadClicked);
    connect(m_info, &QToolButton::clicked, this, &RawChip::infoClicked);
    rebuild();
}

void RawChip::rebuild() {
    const S &s = S::of(this);
    const QString number = QString::number(m_number);
    m_download->setToolTip(s.raw_file_download(number));
    m_download->setAccessibleName(m_download->toolTip());
    m_info->setToolTip(s.raw_file_info(number));
    m_info->setAccessibleName(m_info->toolTip());
}

void RawChip::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    // Only the icon changes: the button stays enabled and downloadClicked is still emitted while
    // busy.
    m_download->setIcon(Icons::icon(busy ? QStringLiteral("hourglass_empty") : QStringLiteral("download"),
                                    Qt::white, rawChipIconSize));
}

void RawChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF box = QRectF(rect());
    path.addRoundedRect(box, rawChipRadius, rawChipRadius);
    p.fillPath(path, Theme::btnGradient(box));
}
