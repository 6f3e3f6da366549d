#pragma once
// The head of a channel page, scrolling with its tiles: the name in the button
// gradient, the about text with the public e-mail and site, the map button, the
// e-mail / site / share row and the three type filters.

#include <QCoro/QCoroTask>
#include <QUrl>
#include <QWidget>
#include <optional>

class ChannelFilterButton;
class QLabel;
class QToolButton;
class SelectProfileState;

class ChannelHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTop = 50;

    explicit ChannelHeader(SelectProfileState *state, QWidget *parent = nullptr);
    // Re-reads the texts from the state and the language.
    void refresh();

    // The address the e-mail button opens: "mailto:" and the address as one path, so
    // nothing in it can add headers or attachments; invalid when it is no address.
    static QUrl mailtoFor(const QString &email);
    // The address the site button opens: http(s) only (a bare host gets https);
    // invalid for anything else.
    static QUrl siteUrlFor(const QString &site);

    QCoro::Task<> openEmail();
    QCoro::Task<> openSite();
    // Shares the channel's link; the own channel ("-1" means "me" only to the one signed in)
    // is shared under the account's real id, asked from the server once.
    void share();

private:
    SelectProfileState *m_state;
    QWidget *m_name;
    QLabel *m_about;
    QToolButton *m_map;
    QToolButton *m_email;
    QToolButton *m_site;
    QToolButton *m_share;
    QList<ChannelFilterButton *> m_filters;
    bool m_sharing = false;
};
