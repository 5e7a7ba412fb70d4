#pragma once

#include <QString>

namespace zorvane {

// The spooler's (CUPS's) print queue behind one of Qt's printers. Qt's print
// engine hands a job to the spooler through libcups, on this thread, when the
// painter ends, and never looks at the answer; this class does.
class SpoolerQueue {
public:
    // Asks the spooler for the queue Qt names `printerName` ("queue" or "queue/instance").
    explicit SpoolerQueue(const QString& printerName);

    bool exists() const { return exists_; }
    // Whether the spooler took the job last handed to it on this thread since
    // the queue was asked for; a queue that is gone or refuses jobs did not.
    bool tookLastJob() const;

private:
    bool exists_ = false;
};

}  // namespace zorvane
