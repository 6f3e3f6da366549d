#pragma once
// The mutable part of the way page: its three request machines, the cart
// counter, the player, and what the page knows about the viewer and the way.

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class ApiPostBloc;
class SimpleBloc;
class VideoPlayer;
class QWidget;

class WayPageState : public QObject {
    Q_OBJECT
public:
    // The player's widget is parented to playerParent; no player without the video facility.
    WayPageState(const QString &wayId, QWidget *playerParent, QObject *parent = nullptr);
    ~WayPageState() override;

    QString wayId() const { return m_wayId; }
    ApiPostBloc *pageBloc() const { return m_pageBloc; }
    ApiPostBloc *projectBloc() const { return m_projectBloc; }
    ApiPostBloc *cartBloc() const { return m_cartBloc; }
    SimpleBloc *cartCounter() const { return m_cartCounter; }
    VideoPlayer *player() const { return m_player.get(); }

    bool bAppend = false;             // in the current project
    bool bAuth = false;               // the viewer is signed in
    bool staff = false;               // the viewer may edit the way
    bool isPurchased = false;         // the viewer has bought the way
    bool bAddedToCart = false;        // in the viewer's cart
    int countItemsInCart = 0;         // items in the viewer's cart
    bool bUpdate = false;             // a reload asked for by the user is under way
    std::optional<QString> projectId; // project_id as read for the last page request

private:
    QString m_wayId;
    ApiPostBloc *m_pageBloc;
    ApiPostBloc *m_projectBloc;
    ApiPostBloc *m_cartBloc;
    SimpleBloc *m_cartCounter;
    std::unique_ptr<VideoPlayer> m_player;
};
