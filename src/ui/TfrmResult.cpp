#include "TfrmResult.h"

namespace zorvane {

TfrmResult::TfrmResult(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmResult"));
    setWindowTitle(QStringLiteral("Search Result"));
}

}  // namespace zorvane
