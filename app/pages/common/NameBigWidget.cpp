#include "NameBigWidget.h"

#include "theme/KestroThemeData.h"

#include <QPainter>
#include <QPainterPath>

NameBigWidget::NameBigWidget(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title) {
    setObjectName(QStringLiteral("nameBig"));
    setFixedHeight(170);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void NameBigWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath path;
    path.addRoundedRect(box, 12, 12);
    p.fillPath(path, KestroThemeData::btnGradient(box));
    const ThemeData &t = KestroThemeData::darkThemeData();
    p.setFont(t.font(TextStyle::TitleMedium));
    p.setPen(Qt::white);
    p.drawText(rect().adjusted(20, 20, -20, -16), Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap,
               m_title);
}
