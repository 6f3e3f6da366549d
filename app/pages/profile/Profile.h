#pragma once
// The profile module of the main screen: asks who is signed in and shows the
// profile menu, or the sign-in screen in its place when nobody is.

#include "main/Screen.h"

class AccountGate;

class Profile : public Screen {
    Q_OBJECT
public:
    explicit Profile(const QString &id = QStringLiteral("-1"), QWidget *parent = nullptr);
    AccountGate *gate() const { return m_gate; }
    void rebuild() override;

private:
    AccountGate *m_gate;
};
