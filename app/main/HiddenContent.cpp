#include "HiddenContent.h"

HiddenContent &HiddenContent::shared() {
    static HiddenContent *notifier = new HiddenContent; // lives as long as the application
    return *notifier;
}
