/*
 * Lays the pin, address panel, button bar and search bar over a map view and ties them to one
 * AddMapState. The camera passes both ways: the view reports its moves to the state, and the state
 * moves the view through moveTo. A gesture updates the chosen centre, and releasing the pointer
 * hands the resting camera to the state. When the state emits changed, the address text is
 * refreshed and the layers are placed again, because the panel's height follows its text. The
 * picker ends either in save, which pops with the state's result, or in goBack, which clears the
 * state first.
 */
#include "AddMap.h"

#include "AddMapState.h"
#include "controls/SimpleButton.h"
#include "generated/S.h"
#include "main/Router.h"
#include "map/TileMapView.h"
#include "pages/map/PlaceSearch.h"
#include "pages/map/widgets/PlaceSearchBar.h"
#include "theme/IconLabel.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used both for the icon and for the widget's fixed size, so half of it is the offset that centres
// the pin in placeLayers.
constexpr int kPinSize = 30;
constexpr int kBarWidth = 300;
constexpr int kBarHeight = 75;

} // namespace

// Members are initialised in the order the header declares them, and this list relies on it:
// m_state comes before m_search, which takes its search object, and m_addressPanel and m_bar come
// before the widgets that have them as parent.
AddMap::AddMap(TileLoader *loader, QWidget *parent)
    : Screen(parent)
    , m_state(new AddMapState(this))
    , m_map(new TileMapView(loader, this))
    , m_pin(new IconLabel(QStringLiteral("place"), Theme::darkThemeData().secondary, kPinSize, this))
    , m_addressPanel(new QWidget(this))
    , m_address(new QLabel(m_addressPanel))
    , m_bar(new QWidget(this))
    , m_save(new SimpleButton(
          QString(), [this] { save(); }, 200, 45, 20, m_bar))
    , m_close(new QToolButton(m_bar))
    , m_search(new PlaceSearchBar(m_state->search(), QString(), nullptr, true, this)) {
    setObjectName(QStringLiteral("addMap"));
    const ThemeData &t = Theme::darkThemeData();
    m_map->setObjectName(QStringLiteral("map"));
    m_map->setCornerRadius(20);
    // Set before the map's signals are connected below, so the starting position is not reported
    // back to the state as a move.
    m_map->setCamera(m_state->camera());
    // Typing looks a place up; the map takes the keyboard once clicked.
    setFirstField(m_search->lineEdit());

    m_pin->setFixedSize(kPinSize, kPinSize);
    // The pin covers the middle of the map; presses and drags that begin on it must reach the map
    // underneath.
    m_pin->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_addressPanel->setObjectName(QStringLiteral("addressPanel"));
    m_address->setObjectName(QStringLiteral("address"));
    // The address is text from outside, so any markup in it is shown literally.
    m_address->setTextFormat(Qt::PlainText);
    m_address->setWordWrap(true);
    m_address->setAlignment(Qt::AlignCenter);
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_address->setFont(t.font(TextStyle::BodyMedium));
    m_address->setProperty("styleRole", QStringLiteral("mapText"));
    auto *panelLayout = new QVBoxLayout(m_addressPanel);
    // placeLayers counts these margins again as 28 across and 16 down; change both places
    // together.
    panelLayout->setContentsMargins(14, 8, 14, 8);
    panelLayout->addWidget(m_address);

    m_bar->setObjectName(QStringLiteral("pickerBar"));
    m_save->setObjectName(QStringLiteral("savePlace"));
    m_close->setObjectName(QStringLiteral("closePicker"));
    m_close->setIcon(Icons::icon(QStringLiteral("close"), t.onSurface, 24));
    m_close->setIconSize({24, 24});
    m_close->setFixedSize(44, 44);
    m_close->setCursor(Qt::PointingHandCursor);
    connect(m_close, &QToolButton::clicked, this, &AddMap::goBack);
    auto *barLayout = new QHBoxLayout(m_bar);
    barLayout->setContentsMargins(14, 0, 14, 0);
    barLayout->addWidget(m_save);
    barLayout->addWidget(m_close);

    connect(m_state, &AddMapState::moveTo, this,
            [this](const MapCamera &camera) { m_map->setCamera(camera); });
    connect(m_state, &AddMapState::changed, this, &AddMap::showAddress);
    connect(m_map, &TileMapView::cameraChanged, this, [this] { m_state->setCamera(m_map->camera()); });
    connect(m_map, &TileMapView::gestureStarted, this, [this] { m_state->followCenter(m_map->camera()); });
    // Moving the map also folds the search list away, as a plain tap does further down.
    connect(m_map, &TileMapView::gestureUpdated, this, [this] {
        m_state->search()->setViewSearchList(false);
        m_state->followCenter(m_map->camera());
    });
    connect(m_map, &TileMapView::tapped, this, [this] { m_state->search()->setViewSearchList(false); });
    connect(m_map, &TileMapView::released, this, [this] { m_state->released(m_map->camera()); });
    // The widgets were made with empty texts, so rebuild fills them in; showAddress then applies
    // the state's current address and gives the layers their first placing.
    rebuild();
    showAddress();
}

void AddMap::rebuild() {
    const S &s = S::of(this);
    m_save->setText(s.save());
    m_search->setLabel(s.search());
    m_close->setAccessibleName(S::of(this).close());
    m_close->setToolTip(QStringLiteral("Esc"));
}

void AddMap::showEvent(QShowEvent *event) {
    Screen::showEvent(event);
    // The address panel's first build asks the address of where the map stands.
    if (!m_askedFirstAddress) {
        // A widget can be shown many times; the flag, set before the request, limits this to the
        // first.
        m_askedFirstAddress = true;
        m_state->requestAddress();
    }
}

// An empty text, as in Initial, hides the panel. Placing comes last since it measures the label
// with its new text.
void AddMap::showAddress() {
    switch (m_state->address()) {
    case AddMapState::Address::Initial:
        m_address->clear();
        break;
    case AddMapState::Address::Waiting:
        m_address->setText(QStringLiteral("○"));
        break;
    case AddMapState::Address::Shown:
        m_address->setText(m_state->addressStr());
        break;
    case AddMapState::Address::Failed:
        m_address->setText(m_state->addressError());
        break;
    }
    m_addressPanel->setVisible(!m_address->text().isEmpty());
    placeLayers();
}

// Only the search results are cleared here, unlike in goBack, so the chosen point is still there
// for result(). Without a router the picker stays open.
void AddMap::save() {
    m_state->search()->clearResults();
    if (Router *router = Router::instance())
        router->pop(m_state->result());
}

// The state is emptied before the base class leaves the screen, so no choice survives a cancelled
// visit.
void AddMap::goBack() {
    m_state->clear();
    Screen::goBack();
}

void AddMap::resizeEvent(QResizeEvent *event) {
    Screen::resizeEvent(event);
    placeLayers();
}

// In a window 1000 by 800 the map fills 988 by 788 from (6, 6) and its centre is (499, 399). The
// pin goes to (484, 364), so its middle is 20 above that centre and the pin stands over the point
// rather than on it. The bar starts at (350, 675).
void AddMap::placeLayers() {
    m_map->setGeometry(rect().adjusted(6, 6, -6, -6));
    const QPoint middle = m_map->geometry().center();
    m_pin->move(middle.x() - kPinSize / 2, middle.y() - 20 - kPinSize / 2);
    const int panelWidth = std::min(width() - 40, 600);
    // The label wraps, so its height depends on the width left inside the margins: a panel 600
    // wide leaves 572. The top edge is counted up from 170 above the window's bottom, so longer
    // addresses grow upwards, away from the bar.
    const int panelHeight = m_address->heightForWidth(panelWidth - 28) + 16;
    m_addressPanel->setGeometry((width() - panelWidth) / 2, height() - 170 - panelHeight, panelWidth,
                                std::max(panelHeight, 36));
    m_bar->setGeometry((width() - kBarWidth) / 2, height() - 50 - kBarHeight, kBarWidth, kBarHeight);
    m_search->place(size());
    // Each raise puts a widget above the earlier ones, so the search bar, raised last, covers the
    // others wherever they overlap.
    m_pin->raise();
    m_addressPanel->raise();
    m_bar->raise();
    m_search->raise();
}
