#pragma once
// The signed-in user's menu: a header with the name, then the entries to the own
// channel, publishing, the library, the cart, the settings and the information.

#include "main/Screen.h"

class NameBigWidget;
class ProfileMenuButton;

class ProfileMenu : public Screen {
    Q_OBJECT
public:
    explicit ProfileMenu(const QString &name, QWidget *parent = nullptr);
    void rebuild() override;
    QString name() const { return m_name; }

private:
    QString m_name;
    NameBigWidget *m_header;
    QList<ProfileMenuButton *> m_buttons;
};
