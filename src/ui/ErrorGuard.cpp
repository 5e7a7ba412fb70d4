#include "ErrorGuard.h"

#include "DeferredFailures.h"
#include "MessageBoxes.h"

#include <exception>

namespace zorvane {

void runGuarded(const std::function<void()>& action)
{
    bool failed = false;
    try {
        action();
    } catch (const std::exception& e) {
        failed = true;
        showErrorBox(QString::fromStdString(e.what()));
    }
    // What failed while the windows followed the cursor comes from the same
    // cause as a failure just shown; otherwise it is shown now.
    if (auto deferred = DeferredFailures::take(); deferred && !failed) {
        try {
            std::rethrow_exception(deferred);
        } catch (const std::exception& e) {
            showErrorBox(QString::fromStdString(e.what()));
        }
    }
}

}  // namespace zorvane
