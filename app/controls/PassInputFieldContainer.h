#pragma once
// The password input: a lock icon, the hidden text and an eye that reveals it.

#include "SimpleInputFieldContainer.h"

class QToolButton;

class PassInputFieldContainer : public SimpleInputFieldContainer {
    Q_OBJECT
public:
    PassInputFieldContainer(std::function<void(const QString &)> onChanged, const QString &label,
                            TextEditingController *controller = nullptr, QWidget *parent = nullptr);
    bool obscure() const { return m_obscure; }
    QToolButton *eyeButton() const { return m_eye; }
    void toggleObscure();

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyObscure();
    QToolButton *m_eye;
    bool m_obscure = true;
};
