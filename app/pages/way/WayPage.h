#pragma once
// The page of one way: preview video, date, author, address, tags and texts, the
// project and share buttons, and for a way on sale its price with the cart controls.
// Its requests and flags live in WayPageState, the player's rules in
// WayPlayerController; the page lays out what they hold and navigates.

#include "main/Screen.h"
#include "records/WayPageAnswer.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <optional>

class AppBar;
class DateBar;
class DriveModel;
class PullGesture;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class SalePanel;
class SimpleProfileModel;
class WayPageState;

class WayPage : public Screen {
    Q_OBJECT
public:
    explicit WayPage(const QString &wayId, QWidget *parent = nullptr);
    ~WayPage() override;

    WayPageState *state() const { return m_state; }
    // The model of the last answer shown; none before the first or after a bad one.
    const std::optional<WayPageAnswer> &model() const;

    // The sale panel's price: roubles for nobody signed in or a viewer from "RU", else euros.
    static QString priceText(const DriveModel &way, const std::optional<SimpleProfileModel> &viewer);
    // Whether the sale panel names the video's duration: only for a content type about video.
    static bool showsVideoDuration(const DriveModel &way);

    // Asks for the page again, unless a reload asked for by the user is already under way.
    void reload();
    // The wheel past the top of the content: one reload per gesture, across rebuilds.
    PullGesture *pullGesture() const { return m_pull; }

    void rebuild() override;
    void setCovered(bool covered) override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openCart();
    void openEdit();
    void openMenu();
    void openChannel();
    void openPurchases();
    void share();

    // The body as the page machine stands: spinner, error text or the content.
    void showBody();
    void setBody(QWidget *body);
    QWidget *buildContent();
    QWidget *errorText(const QString &message);
    void fillProject();
    void fillCart();
    void updateTitleButtons();
    // The player's height: playerHeight's, but never taller than the visible part of the
    // content, so its control bar is never hidden under the sale panel.
    void fitPlayer();

    WayPageState *m_state;
    AppBar *m_bar;
    QToolButton *m_edit;
    QToolButton *m_cart;
    QLabel *m_badge;
    PullGesture *m_pull;
    QVBoxLayout *m_bodyLayout;
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_playerBox;
    QPointer<QScrollArea> m_scroll;
    QPointer<DateBar> m_dateBar;
    QPointer<SalePanel> m_salePanel;
};
