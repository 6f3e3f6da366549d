/*
 * Shows a street next to a map button and tells the owner, through one callback, when the map
 * opens and closes. The callback gets false before the map screen is pushed and true after it
 * ends, so the owner can stop something and start it again around the map. The street is only
 * displayed; the map is opened for the separate place text.
 */
#include "AddressWidget.h"

#include "generated/S.h"
#include "main/Router.h"
#include "pages/map/MapModule.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

AddressWidget::AddressWidget(const QString &street, const QString &place, std::function<void(bool)> action,
                             QWidget *parent)
    : QFrame(parent)
    , m_place(place)
    , m_action(std::move(action))
    , m_street(new QLabel(street))
    , m_mapButton(new QToolButton) {
    setObjectName(QStringLiteral("addressWidget"));
    const ThemeData &t = Theme::darkThemeData();
    auto *title = new QLabel(S::of(this).route());
    title->setFont(t.font(TextStyle::TitleSmall));
    m_street->setObjectName(QStringLiteral("street"));
    m_street->setFont(t.font(TextStyle::BodyMedium));
    // Keeps markup characters in an address as typed; a label would otherwise guess whether its
    // text is rich text.
    m_street->setTextFormat(Qt::PlainText);
    m_street->setWordWrap(true);
    m_street->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_mapButton->setObjectName(QStringLiteral("mapButton"));
    m_mapButton->setIcon(Icons::icon(QStringLiteral("map"), t.onSurface, 40));
    m_mapButton->setIconSize(QSize(40, 40));
    m_mapButton->setFixedSize(64, 64);
    m_mapButton->setCursor(Qt::PointingHandCursor);
    m_mapButton->setToolTip(S::of(this).map());
    // The button has only an icon, so screen readers need a name.
    m_mapButton->setAccessibleName(S::of(this).map());

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(title);
    texts->addWidget(m_street);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 12, 12);
    layout->setSpacing(12);
    layout->addLayout(texts, 1);
    layout->addWidget(m_mapButton, 0, Qt::AlignVCenter);
    connect(m_mapButton, &QToolButton::clicked, this, [this] { openMap(); });
}

QString AddressWidget::street() const {
    return m_street->text();
}

// Without a router it returns before the callback, so the owner is not told of a map that never
// opens.
void AddressWidget::openMap() {
    if (!Router::instance())
        return;
    if (m_action)
        m_action(false);
    QCoro::connect(Router::instance()->pushScreen(new MapModule(m_place), QStringLiteral("MapModule")), this,
                   [this] {
                       // Tied to this widget: if it is deleted while the map is open, the closing
                       // call is not made.
                       if (m_action)
                           m_action(true);
                   });
}
