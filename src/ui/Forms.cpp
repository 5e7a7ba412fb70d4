#include "Forms.h"

namespace zorvane {

TfrmMain* frmMain = nullptr;
TAboutBox* AboutBox = nullptr;
TfrmSearch* frmSearch = nullptr;
TfrmResult* frmResult = nullptr;

}  // namespace zorvane
