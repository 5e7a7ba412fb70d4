#pragma once

class QPrinter;

namespace zorvane {

// The program's one printer object, made as the platform makes a printer by
// default (its device units are the units Print lays its page out in) at
// first use; it keeps the printer and settings last confirmed.
QPrinter& sharedPrinter();

}  // namespace zorvane
