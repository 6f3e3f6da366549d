#include "WayPageState.h"

#include "api/ApiPostBloc.h"
#include "facilities/Facilities.h"
#include "facilities/VideoPlayer.h"
#include "simple/SimpleBloc.h"

WayPageState::WayPageState(const QString &wayId, QWidget *playerParent, QObject *parent)
    : QObject(parent)
    , m_wayId(wayId)
    , m_pageBloc(new ApiPostBloc(this))
    , m_projectBloc(new ApiPostBloc(this))
    , m_cartBloc(new ApiPostBloc(this))
    , m_cartCounter(new SimpleBloc(this)) {
    if (VideoPlayerFactory *factory = Facilities::videoPlayerFactory())
        m_player = factory->create(playerParent);
}

WayPageState::~WayPageState() {
    if (m_player)
        m_player->pause();
}
