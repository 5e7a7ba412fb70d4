#include "SpoolerQueue.h"

#include <QByteArray>
#include <QStringList>

#include <cups/cups.h>

namespace zorvane {

SpoolerQueue::SpoolerQueue(const QString& printerName)
{
    const auto parts = printerName.split(QLatin1Char('/'));
    const QByteArray queue = parts.value(0).toUtf8();
    const QByteArray instance = parts.value(1).toUtf8();
    // A real request: it also leaves this thread's last status as the lookup's
    // own, so that a later status is the job's and not an earlier failure's.
    cups_dest_t* dest =
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), instance.isEmpty() ? nullptr : instance.constData());
    exists_ = dest != nullptr;
    if (dest)
        cupsFreeDests(1, dest);
}

bool SpoolerQueue::tookLastJob() const
{
    // libcups keeps the status of its last request per thread; the job's
    // creation is refused with an error status.
    return cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

}  // namespace zorvane
