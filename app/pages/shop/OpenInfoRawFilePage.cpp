/*
 * Shows one given text in a centred, scrolling column where it can be selected by mouse or
 * keyboard. openRawFileInfo() makes the page, pushes it on the router and waits for the push to
 * end. Only the title is translated, so rebuild() leaves the text alone.
 */
#include "OpenInfoRawFilePage.h"

#include "generated/S.h"
#include "main/Router.h"
#include "pages/common/CentredColumn.h"
#include "pages/common/ShopPages.h"
#include "theme/AppBar.h"
#include "theme/Theme.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int rawInfoMaxWidth = 1000;
} // namespace

OpenInfoRawFilePage::OpenInfoRawFilePage(const QString &info, QWidget *parent)
    : Screen(parent)
    , m_bar(new AppBar(this))
    , m_text(new QLabel(info)) {
    setObjectName(QStringLiteral("OpenInfoRawFilePage"));
    setAutoFillBackground(true);
    m_text->setObjectName(QStringLiteral("rawInfoText"));
    m_text->setTextFormat(Qt::PlainText); // the server's text, never markup
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_text->setFont(Theme::darkThemeData().font(TextStyle::BodyLarge));
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Must follow setTextInteractionFlags(), which sets a focus policy of its own; for selectable
    // text that is focus by click only, and Tab would pass the label by.
    m_text->setFocusPolicy(Qt::StrongFocus);
    // The width hint is ignored, so a long unbroken word cannot push the column wider than the
    // window.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    const CentredColumn page =
        centredColumn(QStringLiteral("rawInfo"), rawInfoMaxWidth, QMargins(20, 20, 20, 20), 0);
    page.column->addWidget(m_text);
    page.column->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(page.scroll, 1);
    // Focus given to the page lands on the text, ready for selecting by keyboard.
    setFocusProxy(m_text);
    rebuild();
}

void OpenInfoRawFilePage::rebuild() {
    m_bar->setTitle(S::of(this).file_info());
}

QCoro::Task<> openRawFileInfo(QString info) {
    Router *router = Router::instance();
    if (!router)
        co_return;
    const QString routeName = QStringLiteral("OpenInfoRawFilePage");
    QCoro::Task<QVariant> pushing = router->pushScreen(new OpenInfoRawFilePage(info), routeName);
    co_await pushing;
}
