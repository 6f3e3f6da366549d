#pragma once
// One page the server keeps (terms, policy, licence, offer...), opened by id from the
// rules screen, the information menu and the order view: a title bar with the page's
// title and the back arrow, a spinner while it loads, the error text when it cannot be
// had, then the page's text and its date.

#include "main/Screen.h"

#include <QCoro/QCoroTask>
#include <QLocale>
#include <QUrl>

class AppBar;
class PageBrowser;
class QLabel;
class QStackedLayout;
class StaticPageState;
class WaitingBody;

class StaticPage : public Screen {
    Q_OBJECT
public:
    explicit StaticPage(const QString &pageId, QWidget *parent = nullptr);
    void rebuild() override;

    QString pageId() const;
    StaticPageState *state() const { return m_state; }
    // The page's text once it stands, else null.
    PageBrowser *browser() const { return m_browser; }
    // The error text shown, empty when none.
    QString errorText() const;

    // What a link of the page does: scroll within the page, open in the system's
    // browser (web and mail links only) or nothing but a notice.
    enum class LinkAction { ScrollTo, Launch, Refuse };
    static LinkAction actionFor(const QUrl &url);
    // The form dates are written in: the one of the language the reader chose.
    static QLocale readerLocale();

private:
    void show();
    QCoro::Task<> follow(QUrl url);

    StaticPageState *m_state;
    AppBar *m_bar;
    QStackedLayout *m_body;
    WaitingBody *m_spinner;
    QLabel *m_error;
    PageBrowser *m_browser = nullptr;
};
