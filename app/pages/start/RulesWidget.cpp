/*
 * Shows the two agreements as tick boxes with linked texts, and an accept button that goes on only
 * when both are ticked. Each box and its flag are kept equal by a setter that serves both clicks
 * and calls from code. The links and the accept button start coroutines: a link reads the stored
 * language and opens the matching static page, while accepting writes the setting first and then
 * navigates. All texts are set in rebuild(), so it can run again without touching the ticks.
 */
#include "RulesWidget.h"

#include "LanguageToggle.h"
#include "controls/SimpleButton.h"
#include "facilities/Facilities.h"
#include "facilities/SettingsStore.h"
#include "generated/S.h"
#include "main/LocaleProvider.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "pages/common/StaticPages.h"
#include "theme/HeightCachedLabel.h"
#include "theme/IconLabel.h"
#include "theme/Icons.h"
#include "theme/SnackBar.h"
#include "theme/Theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The translucent rounded card the rules sit on.
class Card : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // A pen of width 1 paints half a pixel to each side of the path. Inset by 0.5, a card 400
        // wide has its path from 0.5 to 399.5 and its outline from 0 to 400, so nothing is
        // clipped.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
        QLinearGradient g(0, 0, 0, height());
        const ThemeData &t = Theme::darkThemeData();
        g.setColorAt(0, t.rulesCardTop);
        g.setColorAt(1, t.rulesCardBottom);
        p.fillPath(path, g);
        p.setPen(QPen(t.rulesCardOutline, 1));
        p.drawPath(path);
    }
};

QLabel *linkLabel(QWidget *parent) {
    auto *l = new HeightCachedLabel(parent);
    l->setTextFormat(Qt::RichText);
    // Links answer to mouse and keyboard. QLabel does not open them itself unless told to, so it
    // emits linkActivated, which the constructor connects.
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    l->setFont(Theme::darkThemeData().font(TextStyle::BodyLarge));
    return l;
}

QString linkHtml(const QString &prefix, const QString &link) {
    // Both texts are escaped because the label reads rich text: a "&" or "<" in a translation must
    // stay a character. No space is put between them, so the prefix has to bring its own. The "#"
    // only makes the text a link; the target is chosen by the handler.
    return prefix.toHtmlEscaped() +
           QStringLiteral("<a href=\"#\" style=\"color:%1; text-decoration:underline;\">")
               .arg(Theme::darkThemeData().linkText.name()) +
           link.toHtmlEscaped() + QStringLiteral("</a>");
}

} // namespace

RulesWidget::RulesWidget(QWidget *parent)
    : Screen(parent)
    , m_title(new HeightCachedLabel)
    , m_eulaBox(new QCheckBox)
    , m_policyBox(new QCheckBox)
    , m_eulaText(linkLabel(this))
    , m_policyText(linkLabel(this))
    , m_accept(new SimpleButton(QString(), nullptr, 200, 45, 20))
    , m_toggle(new LanguageToggle) {
    setObjectName(QStringLiteral("rulesScreen"));
    const ThemeData &t = Theme::darkThemeData();

    const QImage logoImage = Icons::bundledPng(QStringLiteral(":/lorvans/icons/logo.png")).toImage();
    // Fits the logo into 56 by 56 without distortion: an image of 200 by 100 becomes 56 by 28.
    auto *logo = new IconLabel(logoImage, logoImage.size().scaled(56, 56, Qt::KeepAspectRatio));
    logo->setAlignment(Qt::AlignCenter);
    m_title->setObjectName(QStringLiteral("rulesTitle"));
    m_title->setFont(t.font(TextStyle::HeadlineLarge));
    m_title->setAlignment(Qt::AlignCenter);

    m_eulaBox->setObjectName(QStringLiteral("eulaBox"));
    m_policyBox->setObjectName(QStringLiteral("policyBox"));
    m_eulaText->setObjectName(QStringLiteral("eulaLink"));
    m_policyText->setObjectName(QStringLiteral("policyLink"));
    m_accept->setObjectName(QStringLiteral("acceptButton"));
    // The task is not awaited: a QCoro coroutine starts at once and runs on after its task object
    // is dropped.
    m_accept->setAction([this] { accept(); });

    auto row = [](QCheckBox *box, QLabel *text) {
        auto *r = new QHBoxLayout;
        r->setSpacing(12);
        // Keeps the box beside the first line when the text wraps.
        r->addWidget(box, 0, Qt::AlignTop);
        r->addWidget(text, 1);
        return r;
    };

    auto *card = new Card;
    card->setObjectName(QStringLiteral("rulesCard"));
    m_card = card;
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(32, 28, 32, 26);
    cardLayout->setSpacing(18);
    cardLayout->addWidget(logo);
    cardLayout->addWidget(m_title);
    cardLayout->addSpacing(4);
    cardLayout->addLayout(row(m_eulaBox, m_eulaText));
    cardLayout->addLayout(row(m_policyBox, m_policyText));
    cardLayout->addSpacing(6);
    cardLayout->addWidget(m_accept, 0, Qt::AlignCenter);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(22);
    column->addStretch(1);
    // Centred by stretches, not by alignment: an aligned item is asked its height for the
    // column's whole width, so a title that wraps in the narrower card was cut off.
    auto *cardRow = new QHBoxLayout;
    cardRow->addStretch(1);
    cardRow->addWidget(card);
    cardRow->addStretch(1);
    column->addLayout(cardRow);
    column->addWidget(m_toggle, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // Ticking a box by hand reaches its flag only through these connections.
    connect(m_eulaBox, &QCheckBox::toggled, this, &RulesWidget::setUELA);
    connect(m_policyBox, &QCheckBox::toggled, this, &RulesWidget::setPolicy);
    connect(m_eulaText, &QLabel::linkActivated, this, [this] { openLink(Link::Licence); });
    connect(m_policyText, &QLabel::linkActivated, this, [this] { openLink(Link::Policy); });
    setTabOrder(m_eulaBox, m_policyBox);
    setTabOrder(m_policyBox, m_accept);
    rebuild();
}

void RulesWidget::resizeEvent(QResizeEvent *event) {
    // As wide as the window allows, up to a comfortable reading width.
    m_card->setFixedWidth(std::min(480, std::max(260, width() - 40)));
    Screen::resizeEvent(event);
}

void RulesWidget::rebuild() {
    const S &s = S::of(this);
    m_title->setText(s.user_agreement());
    m_eulaText->setText(linkHtml(s.i_agree_with(), s.eula_title()));
    m_policyText->setText(linkHtml(s.i_agree_with(), s.policy_title()));
    m_eulaBox->setAccessibleName(s.i_agree_with() + s.eula_title());
    m_policyBox->setAccessibleName(s.i_agree_with() + s.policy_title());
    m_accept->setText(s.accept());
    m_accept->update();
}

void RulesWidget::setUELA(bool on) {
    // The flag is set before the box. A call from code then makes setChecked emit toggled, which
    // enters here again with the same value, finds the box equal and stops; without the comparison
    // each call would set the box once more.
    m_eulaAccepted = on;
    if (m_eulaBox->isChecked() != on)
        m_eulaBox->setChecked(on);
}

void RulesWidget::setPolicy(bool on) {
    m_policyAccepted = on;
    if (m_policyBox->isChecked() != on)
        m_policyBox->setChecked(on);
}

QString RulesWidget::pageIdFor(Link link, const QString &storedLanguage) {
    // Only the exact value "en" picks the English pages; every other one, an empty string
    // included, gets the other pair.
    const bool en = storedLanguage == u"en";
    if (link == Link::Licence)
        return en ? QStringLiteral("5") : QStringLiteral("4");
    return en ? QStringLiteral("2") : QStringLiteral("6");
}

QCoro::Task<> RulesWidget::openLink(Link link) {
    // Read at each click rather than kept, so a language chosen on this screen since it opened
    // counts.
    const QString language = co_await LocaleProvider::getLocale();
    const QString id = pageIdFor(link, language);
    co_await openStaticPage(id);
}

QCoro::Task<> RulesWidget::accept() {
    // One missing tick is enough to stop here, with nothing stored and the screen left as it is.
    if (!(m_policyAccepted && m_eulaAccepted)) {
        ShowSnackBar(S::of(this).o_have_to_enable_all(), 3, SnackKind::Info);
        co_return;
    }
    // Awaited, so that navigation is not queued before the write has finished.
    co_await Facilities::settingsStore().write(QStringLiteral("read_rules"), QStringLiteral("true"));
    // After the current frame, like every navigation that follows a state change.
    QTimer::singleShot(0, [] {
        // The lambda captures nothing of this screen, which may be gone when it runs; the router
        // is looked up only then.
        if (Router *r = Router::instance())
            r->go(Locations::index());
    });
}
