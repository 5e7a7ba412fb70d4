#include "TfrmSearch.h"

namespace zorvane {

TfrmSearch::TfrmSearch(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(QStringLiteral("SQL Search"));
}

}  // namespace zorvane
