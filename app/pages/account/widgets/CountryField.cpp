#include "CountryField.h"

#include "generated/S.h"
#include "theme/IconLabel.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

// The order matters: rebuild() matches names to these codes by index, and the first one is
// selected at the start.
const QStringList &CountryField::codes() {
    static const QStringList list = {QStringLiteral("RU"), QStringLiteral("CH"), QStringLiteral("EU"),
                                     QStringLiteral("US"), QStringLiteral("OT")};
    return list;
}

CountryField::CountryField(std::function<void(const QString &)> onChosen, QWidget *parent)
    : QFrame(parent)
    , m_label(new QLabel(this))
    , m_combo(new QComboBox(this))
    , m_onChosen(std::move(onChosen)) {
    const ThemeData &t = Theme::darkThemeData();
    setFixedHeight(52);
    auto *icon = new IconLabel(QStringLiteral("flag"), t.inversePrimary, 20, this);
    icon->setFixedWidth(24);
    m_label->setFont(t.font(TextStyle::BodySmall));
    m_label->setProperty("styleRole", QStringLiteral("mutedText"));
    m_combo->setFont(t.font(TextStyle::BodyMedium));
    m_combo->setFrame(false);
    m_combo->setProperty("styleRole", QStringLiteral("bareCombo"));
    m_combo->installEventFilter(this);
    for (int i = 0; i < codes().size(); ++i)
        m_combo->addItem(QString(), codes().at(i));

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_label);
    column->addWidget(m_combo);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 3, 12, 3);
    row->setSpacing(10);
    row->addWidget(icon);
    row->addLayout(column, 1);
    setFocusProxy(m_combo);

    connect(m_combo, &QComboBox::activated, this, [this] {
        if (m_onChosen)
            m_onChosen(code());
    });
    rebuild();
}

QString CountryField::code() const {
    return m_combo->currentData().toString();
}

void CountryField::rebuild() {
    const S &s = S::of(this);
    const QStringList names = {s.russia(), s.china(), s.uerope(), s.usa(), s.other()};
    for (int i = 0; i < names.size(); ++i)
        m_combo->setItemText(i, names.at(i));
    m_label->setText(s.country());
    m_combo->setAccessibleName(s.country());
    // The open list is what a reader meets then: it says what is chosen there.
    m_combo->view()->setAccessibleName(s.country());
}

bool CountryField::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_combo && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QFrame::eventFilter(watched, event);
}

void CountryField::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset centres the 1-pixel pen inside the widget: at height 52 the path runs
    // from 0.5 to 51.5, so the stroke covers 0 to 52 and is not clipped.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 15, 15);
    const ThemeData &t = Theme::darkThemeData();
    p.fillPath(path, t.fieldFill);
    p.setPen(QPen(m_combo->hasFocus() ? t.fieldBorderFocused : t.fieldBorder, 1));
    p.drawPath(path);
}
