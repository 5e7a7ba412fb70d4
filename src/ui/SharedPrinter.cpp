#include "SharedPrinter.h"

#include <QPrinter>

namespace zorvane {

QPrinter& sharedPrinter()
{
    // Never deleted: it must outlive every window, and the program's end frees it.
    static auto* printer = new QPrinter;
    return *printer;
}

}  // namespace zorvane
