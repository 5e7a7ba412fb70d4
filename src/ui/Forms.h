#pragma once

// The program's four windows, created at start-up in this order and living
// until it ends, reachable program-wide by their names.
namespace zorvane {

class TfrmMain;
class TAboutBox;
class TfrmSearch;
class TfrmResult;

extern TfrmMain* frmMain;
extern TAboutBox* AboutBox;
extern TfrmSearch* frmSearch;
extern TfrmResult* frmResult;

}  // namespace zorvane
