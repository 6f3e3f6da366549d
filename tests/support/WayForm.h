#pragma once
// A filled-in upload form the emulator takes: the body of /way/add and its keys' order, for
// the tests and benchmarks that publish a way.

#include <QJsonObject>
#include <QStringList>

namespace TestSupport {

QJsonObject wayForm(const QString &street);
QStringList wayFormOrder();

} // namespace TestSupport
