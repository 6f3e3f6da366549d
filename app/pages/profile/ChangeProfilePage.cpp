#include "ChangeProfilePage.h"

#include "api/ApiGetBloc.h"
#include "api/ApiPostBloc.h"
#include "api/endpoints/User.h"
#include "common/Log.h"
#include "controls/InputFieldWidget.h"
#include "controls/SimpleButton.h"
#include "controls/TextFieldWidget.h"
#include "generated/S.h"
#include "main/Router.h"
#include "pages/common/Labels.h"
#include "pages/common/WaitingBody.h"
#include "records/ChangeProfileModel.h"
#include "theme/AppBar.h"
#include "theme/SnackBar.h"
#include "widgets/MenuColumn.h"

#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
// What the hints offer after "For Example: ".
const char *const kExampleSite = "https://example.com";
const char *const kExampleEmail = "name@example.com";
} // namespace

ChangeProfilePage::ChangeProfilePage(QWidget *parent)
    : Screen(parent)
    , m_load(new ApiGetBloc(this))
    , m_save(new ApiPostBloc(this))
    , m_bar(new AppBar(this))
    , m_body(new QStackedLayout) {
    setObjectName(QStringLiteral("ChangeProfilePage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addLayout(m_body, 1);
    auto *waiting = new WaitingBody;
    connect(waiting, &WaitingBody::retryRequested, m_load,
            [this] { m_load->add(Endpoints::User::changeProfile()); });
    m_body->addWidget(waiting);

    connect(m_load, &ApiBloc::stateChanged, this, &ChangeProfilePage::onLoaded);
    connect(m_save, &ApiBloc::stateChanged, this, &ChangeProfilePage::onSaved);
    m_load->add(Endpoints::User::changeProfile());
    rebuild();
}

void ChangeProfilePage::rebuild() {
    m_bar->setTitle(S::of(this).edit());
}

void ChangeProfilePage::onLoaded(const ApiState &state) {
    if (const auto *error = state.get<ApiErrorState>()) {
        QLabel *text = textLabel(error->message, TextStyle::BodyLarge);
        text->setObjectName(QStringLiteral("loadError"));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        m_body->setCurrentIndex(m_body->addWidget(centred(text, true)));
        return;
    }
    const auto *ok = state.get<ApiSuccessfulState>();
    if (!ok)
        return;
    const auto page = ChangeProfilePageModel::fromJson(ok->json);
    if (!page) {
        qCWarning(lcAccount, "profile for editing not read: %s", qPrintable(page.error().message()));
        QLabel *text = textLabel(S::of(this).error(), TextStyle::BodyLarge);
        text->setObjectName(QStringLiteral("loadError"));
        m_body->setCurrentIndex(m_body->addWidget(centred(text)));
        return;
    }
    m_about = page->data.about;
    m_email = page->data.publicEmail;
    m_phone = page->data.phoneNumber;
    m_site = page->data.site;
    m_form = buildForm();
    m_body->setCurrentIndex(m_body->addWidget(m_form));
}

QWidget *ChangeProfilePage::buildForm() {
    const S &s = S::of(this);
    auto *form = new MenuColumn(1200);
    form->setObjectName(QStringLiteral("profileForm"));
    auto *about =
        new TextFieldWidget([this](const QString &t) { m_about = t; }, s.about_profile(), m_about, 8);
    about->setObjectName(QStringLiteral("aboutField"));
    auto *site =
        new InputFieldWidget([this](const QString &t) { m_site = t; }, s.site(), m_site,
                             QStringLiteral("link"), s.for_example() + QString::fromLatin1(kExampleSite));
    site->setObjectName(QStringLiteral("siteField"));
    auto *email =
        new InputFieldWidget([this](const QString &t) { m_email = t; }, s.public_email(), m_email,
                             QStringLiteral("email"), s.for_example() + QString::fromLatin1(kExampleEmail));
    email->setObjectName(QStringLiteral("emailField"));
    m_saveButton = new SimpleButton(
        s.save(), [this] { save(); }, 300, 45, 20);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    form->add(about);
    form->add(site);
    form->add(email);
    form->add(m_saveButton, Qt::AlignHCenter);
    connect(site->lineEdit(), &QLineEdit::returnPressed, this, &ChangeProfilePage::save);
    connect(email->lineEdit(), &QLineEdit::returnPressed, this, &ChangeProfilePage::save);
    setFocusProxy(about);
    return form;
}

void ChangeProfilePage::save() {
    if (m_save->state().is<ApiAwaitState>() || m_save->state().is<ApiSuccessfulState>())
        return;
    m_save->add(Endpoints::User::saveProfile(m_site, m_phone, m_about, m_email));
}

void ChangeProfilePage::onSaved(const ApiState &state) {
    if (state.is<ApiSuccessfulState>()) {
        if (Router *r = Router::instance())
            r->pop();
        return;
    }
    if (const auto *error = state.get<ApiErrorState>())
        ShowSnackBar(error->message, 4);
}
