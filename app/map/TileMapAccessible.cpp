/*
 * Gives assistive technology an interface for a map widget and for the items its layers paint. The
 * factory builds the map's interface, which counts the widget's ordinary children first and the
 * painted items after them. Interfaces for items are made when a child is asked for, registered
 * with Qt and remembered by the item's key. An item's interface keeps just the view and that key,
 * so name, place and action are looked up in the view at the moment of the question.
 */
#include "TileMapAccessible.h"

#include "TileMapView.h"
#include "common/FilePrivate.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace {
namespace LORVANS_UNITY_ID {

// One painted item, found again by its key on every question: the layers' items move
// with every pan and go when they leave the view.
class MapItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MapItemAccessible(TileMapView *map, const QString &key)
        : m_map(map)
        , m_key(key) {}

    // Walks the items of all layers again and copies the first with this key. The result is empty
    // once the view is destroyed or no layer reports the key any more, which is how the other
    // methods learn that the item is gone.
    std::optional<MapItem> item() const {
        if (!m_map)
            return std::nullopt;
        for (const MapItem &i : m_map->accessibleItems()) {
            if (i.key == m_key)
                return i;
        }
        return std::nullopt;
    }

    bool isValid() const override { return item().has_value(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_map ? m_map->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_map); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QString text(QAccessible::Text t) const override {
        const auto i = item();
        return i && t == QAccessible::Name ? i->name : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override {
        const auto i = item();
        if (!i)
            return {};
        // Rounds outwards to whole pixels: a left edge at 10.4 and a right edge at 20.2 become 10
        // and 21, so the width is 11.
        const QRect r = i->rect.toAlignedRect();
        return QRect(m_map->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid())
            s.invalid = true;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override {
        // The cast must come before the conversion to void*: the action interface is the second
        // base, and its address differs from that of the object.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override {
        if (name != pressAction())
            return;
        // The optional holds a copy of the item, so the callback stays alive even if pressing it
        // changes the layer. An empty callback is skipped, since calling one would throw.
        if (const auto i = item(); i && i->activate)
            i->activate();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<TileMapView> m_map;
    QString m_key;
};

class MapAccessible : public QAccessibleWidget {
public:
    explicit MapAccessible(TileMapView *map)
        : QAccessibleWidget(map, QAccessible::Graphic) {}
    ~MapAccessible() override {
        // Registering an interface handed it to Qt, so it is deleted through its id and not with
        // delete.
        for (QAccessible::Id id : std::as_const(m_items))
            QAccessible::deleteAccessibleInterface(id);
    }
    TileMapView *map() const { return static_cast<TileMapView *>(widget()); }

    // The map is a control (arrows pan, plus and minus zoom), not a picture.
    QAccessible::Role role() const override { return QAccessible::Canvas; }
    // With one child widget and three markers the count is 4: index 0 is the widget, 1 to 3 are
    // the markers.
    int childCount() const override {
        return QAccessibleWidget::childCount() + int(map()->accessibleItems().size());
    }
    QAccessibleInterface *child(int index) const override {
        const int own = QAccessibleWidget::childCount();
        if (index < own)
            return QAccessibleWidget::child(index);
        const QList<MapItem> items = map()->accessibleItems();
        if (index - own >= items.size())
            return nullptr;
        const QString key = items.at(index - own).key;
        auto &known = const_cast<MapAccessible *>(this)->m_items;
        // A remembered id may outlast its interface. The lookup then gives null, and a new
        // interface takes the place of the old entry.
        if (const auto it = known.constFind(key); it != known.constEnd()) {
            if (QAccessibleInterface *iface = QAccessible::accessibleInterface(*it))
                return iface;
        }
        auto *iface = new MapItemAccessible(map(), key);
        known.insert(key, QAccessible::registerAccessibleInterface(iface));
        return iface;
    }
    // Finds items whose interface child() has already made; anything else is left to the widget's
    // own children.
    int indexOfChild(const QAccessibleInterface *child) const override {
        const QList<MapItem> items = map()->accessibleItems();
        for (int i = 0; i < items.size(); ++i) {
            const auto it = m_items.constFind(items.at(i).key);
            if (it != m_items.constEnd() && QAccessible::accessibleInterface(*it) == child)
                return QAccessibleWidget::childCount() + i;
        }
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    QHash<QString, QAccessible::Id> m_items;
};

QAccessibleInterface *mapFactory(const QString &className, QObject *object) {
    // Qt asks with the class name of the object and then of its base classes, so the text must
    // equal the name of the class. Null lets other factories answer.
    if (className == QLatin1String("TileMapView") && object && object->isWidgetType())
        return new MapAccessible(static_cast<TileMapView *>(object));
    return nullptr;
}

} // namespace LORVANS_UNITY_ID
} // namespace

namespace TileMapAccessible {

void install() {
    // The static is initialised once, so further maps do not add the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&LORVANS_UNITY_ID::mapFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace TileMapAccessible
