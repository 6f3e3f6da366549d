#pragma once
// The rows of the raw uploads, one per running upload in the holder's order (UploadRowList):
// the row's label above its bar, throughput and time left of the file on the wire, and a close
// button (a way's row ends that way's upload, the all-ways row is the stop).

#include "pages/upload/UploadRows.h"

class RawProvider;
using RawUploadRow = UploadRow;

class RawProgressList : public UploadRowList {
    Q_OBJECT
public:
    explicit RawProgressList(RawProvider *provider, QWidget *parent = nullptr);

protected:
    void refresh() override;

private:
    RawProvider *m_provider;
};
