#pragma once
// The information menu: six entries, each opening a static page; where the page
// depends on the language, the stored language is read at the click. InfoPage is
// the screen that holds it (pushed from the sign-in screen and the profile menu).

#include "main/Screen.h"

#include <QCoro/QCoroTask>

class AppBar;
class NameBigWidget;
class ProfileMenuButton;

class InfoMenu : public QWidget {
    Q_OBJECT
public:
    enum class Entry { Policy, Contacts, LicenseAgreement, Offer, TermsOfService, About };
    static QString pageIdFor(Entry entry, const QString &storedLanguage);

    explicit InfoMenu(QWidget *parent = nullptr);
    void rebuild();
    QCoro::Task<> open(Entry entry);

private:
    AppBar *m_bar;
    NameBigWidget *m_heading;
    QList<ProfileMenuButton *> m_buttons;
};

class InfoPage : public Screen {
    Q_OBJECT
public:
    explicit InfoPage(QWidget *parent = nullptr);
    void rebuild() override;
    // Pushes a new information screen over the current one (its route, /info).
    static void open();

private:
    InfoMenu *m_menu;
};
