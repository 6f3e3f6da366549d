#pragma once
// Confirms the signed-in user's contact (route /user/verify?type=...): a code is
// sent when the page first stands; the right code replaces the page with the main
// screen and says "Contact confirmed".

#include "CodePage.h"

class VerifyPage : public CodePage {
    Q_OBJECT
public:
    explicit VerifyPage(const QString &type = QStringLiteral("Email"), QWidget *parent = nullptr);

protected:
    QString contactWord() const override;
};
