#pragma once

class QComboBox;

namespace zorvane {

// Qt names a combo box on Linux by the text it shows, for screen readers to
// find its label some other way; some do not. A box given an accessible name
// is said by that name instead, its text being its value.
void nameByAccessibleName(QComboBox& box);

}  // namespace zorvane
