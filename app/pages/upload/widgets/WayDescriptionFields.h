#pragma once
// The rows both publishing forms describe a way with, top to bottom: the recording time,
// the type, the place, resolution, frame rate, camera height, seasons, time of day,
// weather, kind of place and the three free texts. It starts from a description and says
// what the author changed with signals; setDescription shows a changed time or place.

#include <QWidget>

class MultiSelectWidget;
class SelectDataWidget;
class SelectDateTimeWidget;
class TextFieldWidget;
class WayDescription;

class WayDescriptionFields : public QWidget {
    Q_OBJECT
public:
    explicit WayDescriptionFields(const WayDescription &description, QWidget *parent = nullptr);

    // Shows the time and the place of description (the chips and texts keep what the
    // author chose in them).
    void setDescription(const WayDescription &description);

    SelectDateTimeWidget *dateCard() const { return m_date; }
    SelectDataWidget *placeCard() const { return m_place; }
    MultiSelectWidget *selector(const QString &tagKey) const;
    TextFieldWidget *taskField() const { return m_task; }

signals:
    void dateRequested();
    void placeRequested();
    void tagsChanged(const QString &key, const QStringList &chosen);
    void taskChanged(const QString &text);
    void extraChanged(const QString &text);
    void commentChanged(const QString &text);

private:
    SelectDateTimeWidget *m_date;
    SelectDataWidget *m_place;
    QList<std::pair<QString, MultiSelectWidget *>> m_selectors;
    TextFieldWidget *m_task;
};
