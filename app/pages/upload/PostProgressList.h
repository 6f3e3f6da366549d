#pragma once
// The rows of the upload queue, one per job in queue order (UploadRowList): the job's
// progress, throughput and time left while a file is on the wire, and a button that ends
// the job.

#include "pages/upload/UploadRows.h"

class PostProvider;

class PostProgressList : public UploadRowList {
    Q_OBJECT
public:
    explicit PostProgressList(PostProvider *provider, QWidget *parent = nullptr);

protected:
    void refresh() override;

private:
    PostProvider *m_provider;
};
