#pragma once
// The way page's controller: its three request machines (the page, the project, the
// cart), the cart counter, the player, and what the answers say about the viewer and
// the way. The page only shows what this holds and is told when to redraw.
//
// Flags are copied from an answer only when a new answer arrives; redraws in between
// (a language change, a refilled cell) keep what the user changed since.

#include "common/ScreenState.h"
#include "records/WayPageAnswer.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

class ApiPostBloc;
class ApiState;
class SimpleBloc;
class VideoPlayer;
class WayPlayerController;
class QWidget;

class WayPageState : public ScreenState {
    Q_OBJECT
public:
    // The player's view is parented to page; no player without the video facility.
    WayPageState(const QString &wayId, QWidget *page, QObject *parent = nullptr);
    ~WayPageState() override;

    QString wayId() const { return m_wayId; }
    ApiPostBloc *pageBloc() const { return m_pageBloc; }
    ApiPostBloc *projectBloc() const { return m_projectBloc; }
    ApiPostBloc *cartBloc() const { return m_cartBloc; }
    SimpleBloc *cartCounter() const { return m_cartCounter; }
    WayPlayerController *playerController() const { return m_player; }
    VideoPlayer *player() const;

    // Where the page's request stands: not sent yet, under way, failed (pageError() says
    // why), or answered (model() holds the way unless the answer did not read as one).
    enum class PagePhase { NotAsked, Loading, Failed, Answered };
    PagePhase pagePhase() const;
    QString pageError() const;
    // A project change or a cart change is under way.
    bool projectBusy() const;
    bool cartBusy() const;
    // The cart count the title shows (0 before the first answer).
    int cartCount() const;

    // The last answer that read as a way; none before the first or after a bad one.
    const std::optional<WayPageAnswer> &model() const { return m_model; }
    bool inProject() const { return m_inProject; }              // in the current project
    bool signedIn() const { return m_signedIn; }                // the viewer is signed in
    bool staff() const { return m_staff; }                      // the viewer may edit the way
    bool isPurchased() const { return m_isPurchased; }          // the viewer has bought the way
    bool inCart() const { return m_inCart; }                    // in the viewer's cart
    int countItemsInCart() const { return m_countItemsInCart; } // items in the viewer's cart
    bool reloading() const { return m_reloading; }              // a user's reload is under way
    // The viewer is the way's author (the viewer's id is the author's): nothing to hide
    // or to buy. The right to edit does not tell it: staff may edit others' ways.
    bool ownWay() const;
    std::optional<QString> projectId() const { return m_projectId; } // as read for the last request

    // Asks for the page, reading the chosen project first.
    void requestPage();
    // requestPage for the user (F5, a pull): ignored while such a reload is under way.
    void reload();
    // Puts the way into the chosen project or takes it out; without one, says so.
    void toggleProject();
    void addToCart();
    void removeFromCart();
    void resetCart();

signals:
    // The page machine moved on: the page shows its body afresh.
    void pageChanged();
    void projectChanged();
    void cartChanged();
    // cartCount() changed.
    void cartCountChanged();

private:
    void onPageState(const ApiState &state);
    void onProjectState(const ApiState &state);
    void onCartState(const ApiState &state);
    void applyModel(const WayPageAnswer &model);

    QString m_wayId;
    ApiPostBloc *m_pageBloc;
    ApiPostBloc *m_projectBloc;
    ApiPostBloc *m_cartBloc;
    SimpleBloc *m_cartCounter;
    WayPlayerController *m_player;
    std::optional<WayPageAnswer> m_model;
    bool m_inProject = false;
    bool m_signedIn = false;
    bool m_staff = false;
    bool m_isPurchased = false;
    bool m_inCart = false;
    int m_countItemsInCart = 0;
    bool m_reloading = false;
    std::optional<QString> m_projectId;
};
