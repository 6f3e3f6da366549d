/*
 * Reads a tag from JSON and builds its chip text from a translated label and the tag's own name.
 */
#include "Tag.h"

#include "JsonReader.h"
#include "generated/S.h"

using namespace Qt::StringLiterals;

Result<Tag, RecordError> Tag::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    Tag tag;
    tag.m_name = r.text("name"_L1);
    // The number is not compared with Kind here; an unlisted one simply gets no label later.
    tag.m_type = r.integer("type"_L1);
    return r.finish(std::move(tag));
}

QString Tag::labelFor(qint64 type) {
    const S &s = S::of(nullptr);
    switch (type) {
    case ContentType:
        return s.type_content();
    case TimeOfDay:
        return s.date_record();
    case Weather:
        return s.weather();
    case Place:
        return s.place();
    case Season:
        return s.season();
    case Framerate:
        return s.framerate();
    case Street:
        return s.street();
    case Height:
        return s.height();
    case Resolution:
        return s.resolution();
    case Other:
        return s.other();
    default:
        return {};
    }
}

// A Weather tag named Rain reads as the weather label followed by ": Rain"; for an unlisted kind
// nothing precedes the colon.
QString Tag::chipText() const {
    return label() + QStringLiteral(": ") + m_name;
}
