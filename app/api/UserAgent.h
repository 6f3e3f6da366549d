#pragma once
// The User-Agent text: name/version(contact), with no blanks; name and version
// come from the package-information facility, asked once per run.

#include <QString>

QString getInfoApp();
