#include "NotBuiltPage.h"

#include "controls/SimpleButtonBorder.h"
#include "main/Router.h"
#include "theme/Icons.h"
#include "theme/KestroThemeData.h"

#include <QLabel>
#include <QVBoxLayout>

NotBuiltPage::NotBuiltPage(const QString &screenName, const QString &detail, QWidget *parent)
    : Screen(parent)
    , m_name(screenName) {
    setObjectName(QStringLiteral("notBuiltPage"));
    const ThemeData &t = KestroThemeData::darkThemeData();
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("construction"), t.secondary, 56, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    auto *title = new QLabel(QStringLiteral("%1: not built yet").arg(screenName));
    title->setFont(t.font(TextStyle::TitleMedium));
    title->setAlignment(Qt::AlignCenter);
    auto *text = new QLabel(detail);
    text->setTextFormat(Qt::PlainText); // the detail may quote server texts
    text->setFont(t.font(TextStyle::BodyMedium));
    text->setStyleSheet(QStringLiteral("color: #9e9e9e;"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(icon);
    layout->addWidget(title);
    layout->addWidget(text);
    if (Router *r = Router::instance(); r && r->canPop()) {
        auto *back = new SimpleButtonBorder(
            QStringLiteral("Back"),
            [] {
                if (Router *r = Router::instance())
                    r->pop();
            },
            40);
        layout->addSpacing(16);
        layout->addWidget(back, 0, Qt::AlignCenter);
    }
    layout->addStretch();
}

QCoro::Task<QVariant> pushNotBuilt(const QString &screenName, const QString &detail,
                                   const QString &routeName) {
    Router *router = Router::instance();
    if (!router)
        co_return QVariant();
    co_return co_await router->pushScreen(new NotBuiltPage(screenName, detail), routeName);
}
