#include "TextButton.h"

#include "theme/Theme.h"

#include <QKeyEvent>
#include <QPainter>

namespace {
constexpr int textButtonPadding = 8;
// A name longer than this is not measured whole: the hint would only be cut anyway.
constexpr int textButtonHintChars = 200;
} // namespace

TextButton::TextButton(const QString &text, QWidget *parent)
    : QAbstractButton(parent) {
    setText(text);
    setToolTip(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize TextButton::sizeHint() const {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text().left(textButtonHintChars)) + 2 * textButtonPadding, fm.height() + 12};
}

QSize TextButton::minimumSizeHint() const {
    return {2 * textButtonPadding, QFontMetrics(font()).height() + 12};
}

QString TextButton::shownText() const {
    // A line break in a name would start a second line the row has no room for.
    QString line = text();
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    return QFontMetrics(font()).elidedText(line, Qt::ElideRight, qMax(0, width() - 2 * textButtonPadding));
}

void TextButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const ThemeData &t = Theme::darkThemeData();
    if (isDown())
        p.fillRect(rect(), t.rowPressTint);
    else if (underMouse() || hasFocus())
        p.fillRect(rect(), t.rowHoverTint);
    p.setFont(font());
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(rect().adjusted(textButtonPadding, 0, -textButtonPadding, 0), Qt::AlignLeft | Qt::AlignVCenter,
               shownText());
}

void TextButton::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
