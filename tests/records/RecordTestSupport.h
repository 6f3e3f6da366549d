#pragma once
// Helpers of the record tests: the answers under fixtures/ and edits of one value deep
// inside an answer ("data.tags[2].type"), so a table row can break exactly one key.

#include "records/RecordError.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QTest>

namespace RecordTestSupport {

inline QJsonObject fixture(const QString &name) {
    QFile file(QStringLiteral(LORVANS_SOURCE_DIR "/tests/records/fixtures/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot open fixture %s", qUtf8Printable(file.fileName()));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject())
        qFatal("fixture %s: %s", qUtf8Printable(name), qUtf8Printable(error.errorString()));
    return document.object();
}

inline QJsonValue parsedValue(const QByteArray &json) {
    return QJsonDocument::fromJson("{\"v\": " + json + '}').object().value(QLatin1StringView("v"));
}

namespace detail {

inline QJsonValue replaced(const QJsonValue &node, QStringList segments, const QJsonValue &value) {
    QString key = segments.takeFirst();
    qsizetype index = -1;
    if (const qsizetype bracket = key.indexOf(u'['); bracket >= 0) {
        index = key.mid(bracket + 1, key.size() - bracket - 2).toLongLong();
        key.truncate(bracket);
    }
    QJsonObject object = node.toObject();
    if (index < 0) {
        if (!segments.isEmpty())
            object.insert(key, replaced(object.value(key), segments, value));
        else if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);
        return object;
    }
    QJsonArray array = object.value(key).toArray();
    if (!segments.isEmpty())
        array.replace(index, replaced(array.at(index), segments, value));
    else if (value.isUndefined())
        array.removeAt(index);
    else
        array.replace(index, value);
    object.insert(key, array);
    return object;
}

} // namespace detail

// The answer with the value at path replaced; an undefined value removes the key.
inline QJsonObject withValue(const QJsonObject &root, const QString &path, const QJsonValue &value) {
    return detail::replaced(root, path.split(u'.'), value).toObject();
}

inline const QJsonValue removed{QJsonValue::Undefined};

inline QString describe(const QJsonValue &value) {
    if (value.isUndefined())
        return QStringLiteral("removed");
    const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// Columns of a table of answers that must be refused: the value put at `path`, and the
// error expected for it.
inline void addRefusedColumns() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("errorPath");
    QTest::addColumn<QString>("errorKey");
    QTest::addColumn<int>("kind");
}

// The error names the changed value itself unless errorPath says otherwise.
inline void addRefusedRow(const QString &path, const QJsonValue &value, RecordError::Kind kind,
                          const QString &errorPath = {}) {
    const QString where = errorPath.isEmpty() ? path : errorPath;
    QString key = where.section(u'.', -1);
    if (const qsizetype bracket = key.indexOf(u'['); bracket >= 0)
        key.truncate(bracket);
    QTest::addRow("%s = %s", qUtf8Printable(path), qUtf8Printable(describe(value)))
        << path << value << where << key << int(kind);
}

// Reads the row's edit of `answer` as R and checks that it is refused with the row's error.
template <typename R> void verifyRefused(const QJsonObject &answer) {
    QFETCH(QString, path);
    QFETCH(QJsonValue, value);
    QFETCH(QString, errorPath);
    QFETCH(QString, errorKey);
    QFETCH(int, kind);

    const auto result = R::fromJson(withValue(answer, path, value));
    QVERIFY2(!result, qUtf8Printable(QStringLiteral("accepted with ") + path + QStringLiteral(" = ") +
                                     describe(value)));
    QCOMPARE(result.error().path(), errorPath);
    QCOMPARE(result.error().key(), errorKey);
    QCOMPARE(int(result.error().kind()), kind);
}

} // namespace RecordTestSupport
