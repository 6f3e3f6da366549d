#pragma once
// The registration form's controller: sends the form as typed (the server judges
// it), tells every refusal and the success; the machine stores the issued token.

#include "common/ScreenState.h"

class ApiRegBloc;
class ApiState;

class RegisterState : public ScreenState {
    Q_OBJECT
public:
    explicit RegisterState(QObject *parent = nullptr);

    // A registration is under way.
    bool waiting() const;

    // Every call sends (requests are not merged).
    void submit(const QString &login, const QString &pass, const QString &repeat, const QString &email,
                const QString &name, const QString &country);

signals:
    // Registered and signed in.
    void registered();

private:
    void onState(const ApiState &state);

    ApiRegBloc *m_bloc;
};
