/*
 * Lays out the map screen and wires its widgets to MapModuleState, which holds the camera, the
 * filter and the markers. Map gestures go to the state, which saves the position and asks for
 * markers; its moveTo and markersChanged signals bring the results back to the map and the marker
 * layer. The map and the controls over it lie in a plain frame without a layout, so they are
 * placed by hand whenever the frame is resized.
 */
#include "MapModule.h"

#include "MapModuleState.h"
#include "PlaceSearch.h"
#include "generated/S.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "map/TileMapView.h"
#include "pages/home/HomeFilterDialog.h"
#include "theme/AppBar.h"
#include "theme/SnackBar.h"
#include "widgets/MarkerLayer.h"
#include "widgets/PlaceSearchBar.h"

#include <QLineEdit>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

// The frame, the map and the marker layer each take the one before as an argument, so their
// members must stay declared in that order.
MapModule::MapModule(const std::optional<QString> &place, const std::optional<QString> &userId,
                     TileLoader *loader, QWidget *parent)
    : Screen(parent)
    , m_state(new MapModuleState(place, userId, this))
    , m_frame(new QWidget)
    , m_map(new TileMapView(loader, m_frame))
    , m_markers(new MarkerLayer(m_map))
    , m_filter(AppBar::iconButton(QStringLiteral("filter_alt"), QStringLiteral("mapFilter"), QString(), 25)) {
    showNotices(m_state, this);
    setObjectName(QStringLiteral("mapModule"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (place || userId) {
        m_bar = new AppBar(this);
        layout->addWidget(m_bar);
    }
    layout->addWidget(m_frame, 1);

    m_map->setObjectName(QStringLiteral("map"));
    m_map->setCornerRadius(kCornerRadius);
    // With a place given, the state emits its moveTo inside its own constructor, before anything
    // is connected. Reading the camera here is what brings that start position to the map.
    m_map->setCamera(m_state->camera());
    m_filter->setFixedSize(44, 44);
    // The search bar is handed the filter button; without a search the button sits directly on the
    // frame and placeOverlays positions it.
    if (!place) {
        m_search = new PlaceSearchBar(m_state->search(), QString(), m_filter, false, m_frame);
    } else {
        m_filter->setParent(m_frame);
    }
    // Where there is a place search, it takes the keyboard; else the map does.
    if (m_search)
        setFirstField(m_search->lineEdit());
    else
        setFocusProxy(m_map);
    m_frame->installEventFilter(this);

    connect(m_filter, &QToolButton::clicked, this, &MapModule::openFilter);
    connect(m_state, &MapModuleState::moveTo, this,
            [this](const MapCamera &camera) { m_map->setCamera(camera); });
    connect(m_state, &MapModuleState::markersChanged, this,
            [this] { m_markers->setMarkers(m_state->markers()); });
    connect(m_markers, &MarkerLayer::markerClicked, this, &MapModule::openWay);
    // No loop with moveTo: the state's setCamera only stores the value and emits nothing.
    connect(m_map, &TileMapView::cameraChanged, this, [this] { m_state->setCamera(m_map->camera()); });
    connect(m_map, &TileMapView::gestureUpdated, this,
            [this] { m_state->search()->setViewSearchList(false); });
    // The end of a gesture moves the request position and restarts the marker delay, while a
    // release only stores and saves the camera.
    connect(m_map, &TileMapView::gestureEnded, this, [this] { m_state->gestureEnded(m_map->camera()); });
    connect(m_map, &TileMapView::released, this, [this] { m_state->released(m_map->camera()); });
    connect(m_map, &TileMapView::tapped, this, [this] { m_state->search()->setViewSearchList(false); });
    rebuild();
}

void MapModule::rebuild() {
    const S &s = S::of(this);
    // A bar exists only with a place or a user, so no user here means a place.
    if (m_bar)
        m_bar->setTitle(m_state->userId() ? s.user_map() : s.nearby());
    if (m_search)
        m_search->setLabel(s.search_for_street_map());
    m_filter->setToolTip(s.filter());
    m_filter->setAccessibleName(s.filter());
}

HomeFilterDialog *MapModule::filterDialog() const {
    return m_dialog;
}

// The pointer clears itself once the closed dialog is deleted, so a second click does nothing
// while it is open and a later one makes a new dialog. A choice reaches chooseFilter as a
// position, which the state stores less one: position 0 becomes type -1.
void MapModule::openFilter() {
    if (m_dialog)
        return;
    m_dialog = new HomeFilterDialog(
        m_state->filterType(), m_state->forPay(), [this](int index) { m_state->chooseFilter(index); }, this);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->open();
}

void MapModule::openWay(const QString &uuid) {
    if (Router *router = Router::instance())
        router->push(Locations::wayPage(uuid));
}

bool MapModule::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_frame && event->type() == QEvent::Resize)
        placeOverlays();
    // The event is passed on, so the frame still handles its own resize.
    return Screen::eventFilter(watched, event);
}

void MapModule::placeOverlays() {
    const int margin = m_bar ? 8 : 10;
    m_map->setGeometry(m_frame->rect().adjusted(margin, margin, -margin, -margin));
    if (m_search) {
        m_search->place(m_frame->size());
    } else {
        // This branch has a bar, so margin is 8. In a frame 400 wide the 44-pixel button lands at
        // x 334, y 22, which is 14 pixels inside the map's top right corner.
        m_filter->move(m_frame->width() - m_filter->width() - margin - 14, margin + 14);
        m_filter->raise();
    }
}
