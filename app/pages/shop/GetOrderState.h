#pragma once
// The controller of the payment order: asks the server to make the order from the cart
// once, keeps the order it answered, copies its number and names the purchase terms'
// pages by language.

#include "common/ScreenState.h"
#include "records/OrderData.h"

#include <optional>

class ApiPostBloc;
class ApiState;

class GetOrderState : public ScreenState {
    Q_OBJECT
public:
    enum class Phase { Loading, Failed, Shown };
    enum class Terms { LicenseAgreement, Offer };

    explicit GetOrderState(QObject *parent = nullptr);

    Phase phase() const { return m_phase; }
    QString errorMessage() const { return m_error; }
    const std::optional<OrderData> &order() const { return m_order; }

    // Sends the order request (once).
    void load();
    // Sends it again while no answer has come (the server was slow); a fresh machine, so
    // the order shown is the one of the last request.
    void retry();
    // Puts the order number on the clipboard and says so.
    void copyNumber();

    // The static page of the terms for a stored language ("ru" when none is stored).
    static QString termsPageId(Terms terms, const QString &storedLanguage);

signals:
    void changed();

private:
    void send();
    void onState(const ApiState &state);

    ApiPostBloc *m_bloc = nullptr;
    bool m_requested = false;
    Phase m_phase = Phase::Loading;
    QString m_error;
    std::optional<OrderData> m_order;
};
