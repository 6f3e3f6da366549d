#include "PurchaseCard.h"

#include "ChipFlow.h"
#include "PosterPlayButton.h"
#include "RawChip.h"
#include "generated/S.h"
#include "theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int purchaseCardRadius = 16;
constexpr int purchaseCardPadding = 12;
const QString missingInfo = QStringLiteral("----");
// A street is a server text: one that long is cut rather than growing the card without end.
constexpr qsizetype maxStreetShown = 300;

QString shownStreet(const QString &street) {
    return street.size() <= maxStreetShown ? street : street.left(maxStreetShown) + QChar(0x2026);
}
} // namespace

PurchaseCard::PurchaseCard(const PurchasedLorvan &way, QWidget *parent)
    : QFrame(parent)
    , m_way(way)
    , m_play(new PosterPlayButton(way.poster().poster250(), kPosterSize))
    , m_street(new QLabel(shownStreet(way.street())))
    , m_flow(new ChipFlow) {
    setObjectName(QStringLiteral("purchaseCard"));
    m_street->setObjectName(QStringLiteral("purchaseStreet"));
    m_street->setTextFormat(Qt::PlainText); // a server text, never markup
    m_street->setWordWrap(true);
    m_street->setFont(Theme::darkThemeData().font(TextStyle::TitleMedium));
    m_street->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(10);
    right->addWidget(m_street);
    right->addWidget(m_flow);
    right->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(purchaseCardPadding, purchaseCardPadding, purchaseCardPadding,
                               purchaseCardPadding);
    layout->setSpacing(16);
    layout->addWidget(m_play, 0, Qt::AlignTop);
    layout->addLayout(right, 1);

    QWidget *previous = m_play;
    for (qsizetype i = 0; i < way.raw().size(); ++i) {
        const PurchasedRaw &raw = way.raw().at(i);
        auto *chip = new RawChip(int(i + 1), raw.uuid());
        m_flow->addChip(chip);
        m_chips.append(chip);
        connect(chip, &RawChip::downloadClicked, this,
                [this, id = raw.uuid()] { emit downloadClicked(m_way.uuid(), id); });
        connect(chip, &RawChip::infoClicked, this,
                [this, info = raw.info().value_or(missingInfo)] { emit infoClicked(info); });
        setTabOrder(previous, chip->downloadButton());
        setTabOrder(chip->downloadButton(), chip->infoButton());
        previous = chip->infoButton();
    }
    connect(m_play, &QAbstractButton::clicked, this, [this] { emit playClicked(m_way.uuid()); });
    rebuild();
}

QAbstractButton *PurchaseCard::playButton() const {
    return m_play;
}

RawChip *PurchaseCard::chip(const QString &rawId) const {
    for (RawChip *chip : m_chips)
        if (chip->rawId() == rawId)
            return chip;
    return nullptr;
}

void PurchaseCard::rebuild() {
    m_play->setToolTip(S::of(this).open_way_named(shownStreet(m_way.street())));
    m_play->setAccessibleName(m_play->toolTip());
    for (RawChip *chip : m_chips)
        chip->rebuild();
}

void PurchaseCard::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    // As tall as the street and the rows of chips need at this width: the column above
    // sizes its rows by their hints, which do not know how the chips wrap.
    const int needed = layout()->heightForWidth(width());
    if (needed > 0 && needed != height())
        setFixedHeight(needed);
}

void PurchaseCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), purchaseCardRadius, purchaseCardRadius);
    p.fillPath(card, Theme::darkThemeData().tertiary);
}
