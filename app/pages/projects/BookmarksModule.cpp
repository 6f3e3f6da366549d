/*
 * Joins the project list, its sign-in gate and the add-project dialog into one screen. The gate
 * requests the list and calls the builder given here, which hands the answer to the state and then
 * creates the BookmarksList over it. Clicks in that list come back as signals and lead to the
 * router or to the dialog, whose result goes to the state's create().
 */
#include "BookmarksModule.h"

#include "AddProjectPage.h"
#include "BookmarksModuleState.h"
#include "api/ApiState.h"
#include "api/endpoints/Projects.h"
#include "generated/S.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "pages/common/AccountGate.h"
#include "theme/AppBar.h"
#include "theme/SnackBar.h"
#include "widgets/BookmarksList.h"

#include <QToolButton>
#include <QVBoxLayout>

BookmarksModule::BookmarksModule(QWidget *parent)
    : Screen(parent)
    , m_state(new BookmarksModuleState(this))
    , m_bar(new AppBar(this))
    , m_add(
          AppBar::iconButton(QStringLiteral("add"), QStringLiteral("addProject"), QStringLiteral("+"), 20)) {
    showNotices(m_state, this);
    setObjectName(QStringLiteral("BookmarksModule"));
    m_state->readCurrent();
    m_gate =
        new AccountGate(Endpoints::Projects::all(BookmarksModuleState::page),
                        [this](const ApiState &answer) -> QWidget * {
                            // The answer goes into the state first, so the list is constructed
                            // over a state that already holds the projects.
                            m_state->setList(answer.answer<MyProjectsModel>());
                            auto *list = new BookmarksList(m_state);
                            connect(list, &BookmarksList::addClicked, this, [this] { openAddProject(); });
                            connect(list, &BookmarksList::openClicked, this, &BookmarksModule::openProject);
                            return list;
                        },
                        {401, 403});
    connect(m_gate, &AccountGate::signInShown, this, [this] {
        // Clearing the login also makes openAddProject() return early, so hiding the button is not
        // the only thing that stops the dialog.
        m_state->setSignedOut();
        m_add->hide();
    });
    connect(m_add, &QToolButton::clicked, this, [this] { openAddProject(); });
    m_bar->addAction(m_add);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_gate, 1);
    setFocusProxy(m_gate);
    rebuild();
}

void BookmarksModule::rebuild() {
    m_bar->setTitle(S::of(this).bookmarks());
    AppBar::setSpokenName(m_add, S::of(this).a11y_new_project());
    m_gate->rebuild();
    // The list exists only after the gate has built it, so it is looked up each time and may be
    // absent.
    if (auto *list = m_gate->findChild<BookmarksList *>())
        list->rebuild();
}

void BookmarksModule::openAddProject() {
    Router *router = Router::instance();
    if (!router || !m_state->login())
        return;
    QCoro::connect(router->pushScreen(new AddProjectPage, QStringLiteral("AddProjectPage")), this,
                   [this](const QVariant &name) {
                       // Save hands back a string and every other way of closing hands back
                       // nothing. Testing the type instead of the text lets an empty name through
                       // to create().
                       if (name.typeId() == QMetaType::QString)
                           m_state->create(name.toString());
                   });
}

void BookmarksModule::openProject(const QString &uuid) {
    if (Router *router = Router::instance())
        router->push(Locations::project(uuid));
}
