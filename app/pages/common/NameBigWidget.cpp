/*
 * Paints a rounded gradient banner from two strings. The setters only store a text and schedule a
 * repaint; the whole layout is worked out again in paintEvent.
 */
#include "NameBigWidget.h"

#include "theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

NameBigWidget::NameBigWidget(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title) {
    setObjectName(QStringLiteral("nameBig"));
    setFixedHeight(170);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void NameBigWidget::setTitle(const QString &title) {
    m_title = title;
    update();
}

void NameBigWidget::setSubtitle(const QString &subtitle) {
    m_subtitle = subtitle;
    update();
}

void NameBigWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath path;
    path.addRoundedRect(box, 12, 12);
    p.fillPath(path, Theme::btnGradient(box));
    const ThemeData &t = Theme::darkThemeData();
    p.setFont(t.font(TextStyle::TitleMedium));
    p.setPen(t.onSurface);
    QRect text = rect().adjusted(20, 20, -20, -16);
    if (!m_subtitle.isEmpty()) {
        p.setFont(t.font(TextStyle::BodyLarge));
        const QRect sub =
            p.boundingRect(text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, m_subtitle);
        p.drawText(text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, m_subtitle);
        // The subtitle is measured first because it stands lowest, and the title's box then ends
        // above its wrapped top. At a height of 170 the text box ends at 153, so a subtitle 20
        // high has its top at 134 and the title's box ends at 130.
        text.setBottom(sub.top() - 4);
        p.setFont(t.font(TextStyle::TitleMedium));
    }
    p.drawText(text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, m_title);
}
