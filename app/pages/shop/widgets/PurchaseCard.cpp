/*
 * Lays out one purchase by hand: the picture at the left padding, the street line and the chips in
 * the column to its right. A purchase record comes in through the constructor, which makes the
 * children and turns their clicks into signals carrying the way's id. heightFor computes the
 * card's height without a card, from the same constants and helpers that place() positions with,
 * so a change to one must be made in the other. Texts are set in rebuild(), positions in place()
 * at each resize.
 */
#include "PurchaseCard.h"

#include "ChipFlow.h"
#include "PosterPlayButton.h"
#include "RawChip.h"
#include "generated/S.h"
#include "theme/Theme.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int purchaseCardRadius = 16;
constexpr int purchaseCardPadding = 12;
constexpr int purchasePosterGap = 16;
constexpr int purchaseStreetGap = 10;
const QString purchaseMissingInfo = QStringLiteral("----");

QFont purchaseStreetFont() {
    return Theme::darkThemeData().font(TextStyle::TitleMedium);
}

int purchaseStreetHeight() {
    return QFontMetrics(purchaseStreetFont()).height();
}

// Room right of the picture.
int purchaseRightWidth(int cardWidth) {
    // A card 400 wide leaves 400 - 24 - 120 - 16 = 240; one too narrow gives 0, never a negative
    // width.
    return std::max(0, cardWidth - 2 * purchaseCardPadding - PurchaseCard::kPosterSize - purchasePosterGap);
}
} // namespace

PurchaseCard::PurchaseCard(const PurchasedLorvan &way, QWidget *parent)
    : QFrame(parent)
    , m_way(way)
    , m_play(new PosterPlayButton(way.poster().poster250(), kPosterSize, this))
    , m_street(new QLabel(this))
    , m_flow(new ChipFlow(this)) {
    setObjectName(QStringLiteral("purchaseCard"));
    m_street->setObjectName(QStringLiteral("purchaseStreet"));
    m_street->setTextFormat(Qt::PlainText); // a server text, never markup
    m_street->setFont(purchaseStreetFont());

    QWidget *previous = m_play;
    for (qsizetype i = 0; i < way.raw().size(); ++i) {
        const PurchasedRaw &raw = way.raw().at(i);
        auto *chip = new RawChip(int(i + 1), raw.uuid());
        m_flow->addChip(chip);
        m_chips.append(chip);
        // The id is copied into the lambda, as the loop's reference is gone by the time of a
        // click.
        connect(chip, &RawChip::downloadClicked, this,
                [this, id = raw.uuid()] { emit downloadClicked(m_way.uuid(), id); });
        connect(chip, &RawChip::infoClicked, this,
                [this, info = raw.info().value_or(purchaseMissingInfo)] { emit infoClicked(info); });
        // Tab goes from the play button through each chip in turn, download before information.
        setTabOrder(previous, chip->downloadButton());
        setTabOrder(chip->downloadButton(), chip->infoButton());
        previous = chip->infoButton();
    }
    connect(m_play, &QAbstractButton::clicked, this, [this] { emit playClicked(m_way.uuid()); });
    rebuild();
}

int PurchaseCard::heightFor(int width, int rawCount) {
    const int chips =
        ChipFlow::heightFor(purchaseRightWidth(width), rawCount, RawChip::kWidth, RawChip::kHeight);
    // The gap counts only when there are chips. With a street line of 24 and chips 104 high, right
    // is 138 and the card 24 + 138 = 162; without files the picture decides: 24 + 120 = 144.
    const int right = purchaseStreetHeight() + (chips > 0 ? purchaseStreetGap + chips : 0);
    return 2 * purchaseCardPadding + std::max(kPosterSize, right);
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
    // The whole street is said and shown on hover; the line shows what fits.
    m_play->setAccessibleName(S::of(this).open_way_named(m_way.street().left(300)));
    // Reads back the name just set, so it must come after it.
    m_play->setToolTip(m_play->accessibleName());
    m_street->setToolTip(m_way.street().left(300));
    for (RawChip *chip : m_chips)
        chip->rebuild();
}

void PurchaseCard::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    place();
}

void PurchaseCard::place() {
    const int x = purchaseCardPadding + kPosterSize + purchasePosterGap;
    const int width = purchaseRightWidth(this->width());
    m_play->move(purchaseCardPadding, purchaseCardPadding);
    // The label has room for one line, so line breaks become spaces; the cap bounds the text to
    // measure.
    QString line = m_way.street().left(1000);
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    // Shortened from the record each time, not from the label's text, so a wider card gets its
    // words back.
    m_street->setText(m_street->fontMetrics().elidedText(line, Qt::ElideRight, width));
    m_street->setGeometry(x, purchaseCardPadding, width, purchaseStreetHeight());
    const int top = purchaseCardPadding + purchaseStreetHeight() + purchaseStreetGap;
    m_flow->setGeometry(x, top, width, m_flow->heightForWidth(width));
}

void PurchaseCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), purchaseCardRadius, purchaseCardRadius);
    p.fillPath(card, Theme::darkThemeData().tertiary);
}
