// A cursor, its data source and the controls bound to it may be destroyed in
// any order, each of the others going on safely without what went. Each of
// the three lives in storage of the test's own, which is scribbled over once
// it is destroyed, as freed memory may be: a stale pointer or reference to it
// then faults at its first use instead of reading what was there.
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBMemo.h"
#include "DataSource.h"
#include "QtPrinters.h"
#include "Table.h"
#include "TableCreator.h"
#include "TempDir.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>
#include <string>
#include <utility>

namespace zorvane::test {
namespace {

// An object in storage that outlives it. Destroying it fills the storage
// with bytes whose every machine word is no valid address.
template <class T>
class Scribbled {
public:
    template <class... Args>
    explicit Scribbled(Args&&... args)
        : object_(new (storage_) T(std::forward<Args>(args)...))
    {
    }
    ~Scribbled() { destroy(); }
    Scribbled(const Scribbled&) = delete;
    Scribbled& operator=(const Scribbled&) = delete;

    bool alive() const { return object_ != nullptr; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }

    void destroy()
    {
        if (!object_)
            return;
        object_->~T();
        object_ = nullptr;
        for (std::size_t i = 0; i < sizeof storage_; ++i)
            storage_[i] = static_cast<std::byte>(0xC0 + i % 16);
    }

private:
    alignas(T) std::byte storage_[sizeof(T)];
    T* object_;
};

enum class Destroyed { Cursor, Source, Controls };

const char* nameOf(Destroyed what)
{
    switch (what) {
    case Destroyed::Cursor:
        return "cursor";
    case Destroyed::Source:
        return "data source";
    case Destroyed::Controls:
        return "controls";
    }
    return "?";
}

class BindingLifetimeTest : public ::testing::Test {
protected:
    TempDir dir;

    void SetUp() override
    {
        notebin::TableCreator::create(dir.file("Notebin.DB"), {{"GENERAL", "ALPHA", "2.0", "TEAM", "Body of ALPHA"},
                                                                {"GENERAL", "BRAVO", "2.0", "TEAM", "Body of BRAVO"}});
    }
};

// A cursor on the table, a data source on it, and a page with an edit, a
// memo and a grid bound to that.
struct Binding {
    explicit Binding(const std::string& directory)
    {
        cursor->setDatabaseName(directory);
        cursor->Open();
        topic = new DBEdit(*source, QStringLiteral("Topic"), &*page);
        memo = new DBMemo(*source, QStringLiteral("Technote"), &*page);
        grid = new DBGrid(*source, {QStringLiteral("Topic")}, &*page);
        memo->move(0, 40);
        grid->move(0, 200);
        page->resize(400, 400);
        page->show();
    }

    void destroy(Destroyed what)
    {
        switch (what) {
        case Destroyed::Cursor:
            return cursor.destroy();
        case Destroyed::Source:
            return source.destroy();
        case Destroyed::Controls:
            return page.destroy();
        }
    }

    Scribbled<Table> cursor;
    Scribbled<DataSource> source{*cursor};
    Scribbled<QWidget> page;
    DBEdit* topic;
    DBMemo* memo;
    DBGrid* grid;
};

// What is left of a binding still works: controls without a cursor or a data
// source show nothing and let nothing be typed; a cursor without controls
// (and perhaps without a data source) still moves and edits.
void expectTheRestWorks(Binding& binding)
{
    const bool bound = binding.cursor.alive() && binding.source.alive();
    if (binding.page.alive() && !bound) {
        binding.page->grab();  // paints every cell the grid shows
        EXPECT_EQ(binding.grid->model()->rowCount(), 0);
        for (QWidget* control : std::array<QWidget*, 2>{binding.topic, binding.memo}) {
            control->setFocus();
            QTest::keyClicks(control, "x");
        }
        QTest::keyClick(binding.grid, Qt::Key_Down);
        QTest::keyClick(binding.grid, Qt::Key_Escape);
        EXPECT_EQ(binding.topic->text(), "");
        EXPECT_EQ(binding.memo->toPlainText(), "");
    }
    if (binding.cursor.alive()) {
        EXPECT_EQ(binding.cursor->state(), CursorState::Browse) << "nothing typed started editing";
        binding.cursor->Next();
        binding.cursor->Edit();
        binding.cursor->setText("Topic", "CHARLIE");
        binding.cursor->Post();
        EXPECT_EQ(binding.cursor->text("Topic"), "CHARLIE");
        binding.cursor->Prior();
    }
}

TEST_F(BindingLifetimeTest, AnyOrderOfDestructionLeavesTheRestWorking)
{
    std::array order{Destroyed::Cursor, Destroyed::Source, Destroyed::Controls};
    std::sort(order.begin(), order.end());
    do {
        SCOPED_TRACE(std::string(nameOf(order[0])) + ", " + nameOf(order[1]) + ", " + nameOf(order[2]));
        Binding binding(dir.path().string() + "/");
        ASSERT_EQ(binding.topic->text(), "ALPHA");
        ASSERT_GT(binding.grid->model()->rowCount(), 0);
        for (const auto what : order) {
            binding.destroy(what);
            expectTheRestWorks(binding);
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

}  // namespace
}  // namespace zorvane::test
