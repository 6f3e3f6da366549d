#pragma once
// The controller of the cart screen: the items last loaded, the total and its currency
// sign as the last successful listing gave them, and the removals.
//
// The first listing comes through the screen's account gate (takeAnswer). Each removal
// has a request machine of its own, so every removal that succeeds is told apart and
// triggers a listing (one machine would not publish two equal answers); a removal of a
// way whose removal is on its way sends nothing. Each listing goes through a fresh
// machine: one answering late never replaces the cart of a later one.

#include "common/ScreenState.h"
#include "records/CartItem.h"
#include "records/Money.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

class ApiGetBloc;
class ApiState;

class CartPageState : public ScreenState {
    Q_OBJECT
public:
    enum class Phase { Loading, Shown, Failed };

    explicit CartPageState(QObject *parent = nullptr);

    Phase phase() const { return m_phase; }
    // Once Failed: the request layer's message (the bad-answer text for a broken cart).
    QString errorMessage() const { return m_error; }
    const QList<CartItem> &items() const { return m_items; }
    // "0" and "" until a listing succeeded; then the last cart's total and sign.
    QString totalText() const { return m_total ? m_total->text() : QStringLiteral("0"); }
    QString currencySign() const { return m_sign; }
    // Nothing to pay: no cart loaded yet, or its total is zero.
    bool nothingToPay() const { return !m_total || m_total->isZero(); }
    bool removing(const QString &wayId) const { return m_removing.contains(wayId); }

    // The answer of the listing sent when the screen opened.
    void takeAnswer(const ApiState &answer);
    // Lists the cart again (without the platform query).
    void list();
    void remove(const QString &wayId);
    // True when the order may be made; otherwise says "Nothing to pay".
    bool proceed();

signals:
    void changed();
    // A removal started or ended.
    void removingChanged();

private:
    void onListing(const ApiState &state);

    Phase m_phase = Phase::Loading;
    QString m_error;
    QList<CartItem> m_items;
    std::optional<Money> m_total;
    QString m_sign;
    QSet<QString> m_removing;
    ApiGetBloc *m_listing = nullptr;
};
