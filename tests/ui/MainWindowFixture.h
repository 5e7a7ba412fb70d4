#pragma once

#include "QtPrinters.h"
#include "ErrorGuard.h"
#include "Forms.h"
#include "TAboutBox.h"
#include "TableCreator.h"
#include "TableProbe.h"
#include "TempDir.h"
#include "TfrmMain.h"
#include "TfrmResult.h"
#include "TfrmSearch.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace zorvane::test {

// A main window over a table of its own in a temporary folder.
class MainWindowFixture : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.file("Notebin.DB");
    TableProbe probe{path};
    std::unique_ptr<TfrmMain> form;

    static std::vector<notebin::Technote> technotes(std::initializer_list<const char*> topics)
    {
        std::vector<notebin::Technote> list;
        for (const char* topic : topics)
            list.push_back({"GENERAL", topic, "2.0", "TEAM", std::string("Body of ") + topic});
        return list;
    }

    void createTable(const std::vector<notebin::Technote>& rows) { notebin::TableCreator::create(path, rows); }

    void openForm()
    {
        form = std::make_unique<TfrmMain>(QString::fromStdString(dir.path().string() + "/"));
        AboutBox = new TAboutBox(form.get());
        frmMain = form.get();
    }

    // The search dialog and the result window, over the same table, as the program makes them.
    void openSearchWindows()
    {
        frmSearch = new TfrmSearch(form.get());
        frmResult = new TfrmResult(QString::fromStdString(dir.path().string() + "/"), form.get());
    }

    void showForm()
    {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // Turns the page as a user does (the page-change refresh runs, under the guard).
    void showPage(QWidget* page)
    {
        runGuarded([&] { form->PageControl->setCurrentWidget(page); });
        QApplication::processEvents();
    }

    // Runs a command the way the event loop does: a failure goes to the error box.
    void guarded(void (TfrmMain::*command)()) { runGuarded([&] { (form.get()->*command)(); }); }

    void TearDown() override
    {
        form.reset();
        AboutBox = nullptr;
        frmMain = nullptr;
        frmSearch = nullptr;
        frmResult = nullptr;
    }
};

}  // namespace zorvane::test
