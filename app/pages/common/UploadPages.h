#pragma once
// Opens the publishing screens (the profile menu reaches them here, not by including
// them). Each completes when its screen closes.

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

class RawItem;

// The upload form of a new way.
QCoro::Task<> openUploadForm();
// Editing a published way, for its author.
QCoro::Task<> openChangePage(QString wayUuid);
// The ways whose raw files wait for their content, with the uploads of their files.
QCoro::Task<> openUploadRaw();
// The raw files of one way that are not on the disk.
QCoro::Task<> openRawMissingFiles(QList<RawItem> items);
