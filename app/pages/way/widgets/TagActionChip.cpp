/*
 * Paints a clickable chip by hand and pushes the search screen when clicked. The label comes from
 * Tag and is held as the button text, which sizeHint measures and paintEvent draws; the search
 * gets the bare name instead.
 */
#include "TagActionChip.h"

#include "main/Router.h"
#include "pages/search/SearchModule.h"
#include "records/Tag.h"
#include "theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int padX = 12;
constexpr int chipHeight = 32;
} // namespace

TagActionChip::TagActionChip(qint64 kind, const QString &name, QWidget *parent)
    : QAbstractButton(parent)
    , m_kind(kind)
    , m_name(name) {
    setObjectName(QStringLiteral("tagChip"));
    setText(Tag(name, kind).chipText());
    setFont(Theme::darkThemeData().font(TextStyle::BodyMedium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, &TagActionChip::openSearch);
}

QSize TagActionChip::sizeHint() const {
    // A text 60 wide gives 60 + 2 * 12 = 84 by 32.
    return {fontMetrics().horizontalAdvance(text()) + 2 * padX, chipHeight};
}

void TagActionChip::openSearch() {
    if (Router *router = Router::instance())
        router->pushScreen(new SearchModule(m_name), QStringLiteral("search"));
}

void TagActionChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards keeps the 1 wide outline inside the widget and on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 8, 8);
    QColor fill = Theme::darkThemeData().onPrimary; // deep green
    // Pressed wins over hovered, since the pointer is normally over a pressed chip as well.
    if (isDown())
        fill = fill.darker(120);
    else if (underMouse())
        fill = fill.lighter(125);
    p.fillPath(path, fill);
    const ThemeData &t = Theme::darkThemeData();
    p.setPen(QPen(hasFocus() ? t.focusRing : t.secondary, 1));
    p.drawPath(path);
    p.setPen(t.onSurface);
    p.drawText(rect(), Qt::AlignCenter, text());
}
