#include "MainWindowFixture.h"
#include "ModalWatcher.h"
#include "TfrmSearch.h"

#include <QClipboard>
#include <QLineEdit>
#include <QTextBlock>

namespace zorvane::test {
namespace {

// Types each character (a surrogate pair as one) as one key, the way a
// keyboard or an input method's key events deliver it.
void typeCharacters(QWidget* control, const QString& text)
{
    for (const char32_t character : text.toUcs4()) {
        const auto typed = QString::fromUcs4(&character, 1);
        const auto key = character < 0x80 ? QTest::asciiToKey(static_cast<char>(character)) : Qt::Key(0);
        QTest::sendKeyEvent(QTest::Click, control, key, typed, Qt::NoModifier);
    }
}

void paste(QWidget* control, const QString& text)
{
    QApplication::clipboard()->setText(text);
    QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
}

// The text as SQL that keeps every byte of it.
std::string sqlText(const QString& text)
{
    return "CAST(X'" + text.toUtf8().toHex().toStdString() + "' AS TEXT)";
}

// Topic and TechnoteSource are narrow, so that the field's width is met with
// a few characters.
class TypedTextTest : public MainWindowFixture {
protected:
    static constexpr const char* createSql =
        "PRAGMA journal_mode = WAL; CREATE TABLE Notebin (Id INTEGER PRIMARY KEY, Category VARCHAR(40), "
        "Topic VARCHAR(6), DelphiVersion VARCHAR(16), TechnoteSource VARCHAR(4), Technote TEXT);";

    void createRows(const std::vector<std::pair<std::string, QString>>& rows)
    {
        std::string sql = createSql;
        for (const auto& [field, value] : rows)
            sql += "INSERT INTO Notebin (Category, " + field + ") VALUES ('GENERAL', " + sqlText(value) + ");";
        ASSERT_EQ(probe.execute(sql), "");
        openForm();
        showForm();
        showPage(form->TechNote);
    }
    QString stored(int id, const std::string& field) const
    {
        const auto hex = probe.scalar("SELECT hex(" + field + ") FROM Notebin WHERE Id = " + std::to_string(id));
        return QString::fromUtf8(QByteArray::fromHex(QByteArray::fromStdString(hex)));
    }
    QWidget* control(const std::string& field) const
    {
        if (field == "Topic")
            return form->Topic;
        if (field == "TechnoteSource")
            return form->TechnoteSource;
        return form->Information;
    }
};

struct TypedCase {
    const char* name;
    const char* field;  // Topic (6 characters), TechnoteSource (4) or Technote (a memo)
    QString before;     // the field's value in the table
    bool editing;       // typed while the record is being edited already, not in the browse state
    bool pasted;        // pasted with Ctrl+V rather than typed
    bool atStart;       // the caret at the start of the text rather than at its end
    QString typed;
    QString after;      // the field's value once saved
};

// Shows each case's record, types or pastes into its control, saves, and
// compares the stored value, the state and, in an edit, the caret.
TEST_F(TypedTextTest, TypedAndPastedTextIsStoredAsTyped)
{
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const QString deseret = QString::fromUcs4(U"\U00010428");
    const QString deseretCapital = QString::fromUcs4(U"\U00010400");
    const TypedCase cases[] = {
        {"ASCII", "Topic", "", false, false, false, "ab 1", "AB 1"},
        {"Latin-1", "Topic", "", false, false, false, "éñ ÿ", "ÉÑ Ÿ"},
        {"sharp s keeps its place and length", "Topic", "", false, false, false, "aßbé", "AßBÉ"},
        {"ligature", "Topic", "", false, false, false, "ﬁx", "ﬁX"},
        {"dotless and dotted i", "Topic", "", false, false, false, "ıi", "II"},
        {"combining mark stays after its letter", "Topic", "", false, false, false, "e\u0301a", "E\u0301A"},
        {"a letter outside the BMP", "Topic", "", false, false, false, deseret + "x", deseretCapital + "X"},
        {"emoji first key in browse", "Topic", "AB", false, false, false, emoji + "c", "AB" + emoji + "C"},
        {"emoji in edit", "Topic", "AB", true, false, false, emoji, "AB" + emoji},
        {"emoji reaching the width", "TechnoteSource", "AB", false, false, false, "c" + emoji, "ABC" + emoji},
        {"emoji beyond the width", "TechnoteSource", "ABC", true, false, false, "d" + emoji, "ABCD"},
        {"key after an emoji at the width", "TechnoteSource", "ABC", false, false, false, emoji + "d",
         "ABC" + emoji},
        {"typed at the start beyond the width", "TechnoteSource", "AB", false, false, true, "xyz", "XYAB"},
        {"a longer value written elsewhere takes nothing more", "TechnoteSource", emoji + emoji + emoji + emoji + emoji,
         true, false, false, "x", emoji + emoji + emoji + emoji + emoji},
        {"pasted sharp s", "Topic", "", false, true, false, "aßbé", "AßBÉ"},
        {"pasted beyond the width", "TechnoteSource", "AB", false, true, false, "x" + emoji + "yz",
         "ABX" + emoji},
        {"pasted emoji beyond the width", "TechnoteSource", "AB", true, true, false, emoji + emoji + emoji,
         "AB" + emoji + emoji},
        {"pasted at the start", "TechnoteSource", "AB", false, true, true, "xyz", "XYAB"},
        {"pasted into a full field", "TechnoteSource", "ABCD", false, true, false, "e", "ABCD"},
        {"memo: ASCII", "Technote", "body", false, false, false, " ab", "body ab"},
        {"memo: no upper case", "Technote", "", false, false, false, "aßbé ﬁ ı", "aßbé ﬁ ı"},
        {"memo: emoji first key in browse", "Technote", "body", false, false, false, emoji, "body" + emoji},
        {"memo: emoji in edit", "Technote", "body", true, false, false, emoji + "x", "body" + emoji + "x"},
        {"memo: typed at the start", "Technote", "body", false, false, true, "e\u0301", "e\u0301body"},
        {"memo: pasted lines", "Technote", "body", false, true, false, "1\n2\r\n3", "body1\r\n2\r\n3"},
        {"memo: pasted emoji", "Technote", "body", false, true, false, emoji + "\u00A0" + emoji,
         "body" + emoji + "\u00A0" + emoji},
    };
    std::vector<std::pair<std::string, QString>> rows;
    for (const auto& c : cases)
        rows.emplace_back(c.field, c.before);
    createRows(rows);
    ModalWatcher errors(ModalWatcher::pressKey(Qt::Key_Return));
    errors.keepAnswering();

    int id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(form->Table.recordNumber(), id);
        auto* typedInto = control(c.field);
        const bool memo = typedInto == form->Information;
        typedInto->setFocus();
        QTest::keyClick(typedInto, c.atStart ? Qt::Key_Home : Qt::Key_End,
                        memo ? Qt::ControlModifier : Qt::NoModifier);
        if (c.editing)
            form->Table.Edit();
        ASSERT_EQ(form->Table.state(), c.editing ? CursorState::Edit : CursorState::Browse);
        if (c.pasted)
            paste(typedInto, c.typed);
        else
            typeCharacters(typedInto, c.typed);
        EXPECT_EQ(form->Table.state(), CursorState::Edit) << "the first key started editing";
        if (auto* edit = qobject_cast<QLineEdit*>(typedInto)) {
            EXPECT_EQ(edit->text().toStdString(), c.after.toStdString());
            const auto typedLength = c.after.size() - c.before.size();
            EXPECT_EQ(edit->cursorPosition(), c.atStart ? typedLength : c.after.size())
                << "the caret stays after the typed text";
        }
        guarded(&TfrmMain::Savetechnote1Click);
        EXPECT_EQ(stored(id, c.field).toStdString(), c.after.toStdString());
        form->Table.Next();
        ++id;
    }
    EXPECT_FALSE(errors.seen()) << errors.text().toStdString();
}

// A body as another program or an import wrote it: its no-break spaces,
// line and paragraph separators and line ends, whichever they are, come back
// as they were around what the user typed.
TEST_F(TypedTextTest, TheMemoWritesBackExactlyTheBodyItShowsAroundWhatWasTyped)
{
    const QString body = "one\u00A0two\u2028three\u2029four\r\nfive\rsix\nseven\r\n\uFDD0";
    struct Case {
        const char* name;
        int at;  // the caret's place in the memo, where each line end and separator takes one place
        QString typed;
        QString after;
    };
    const Case cases[] = {
        {"at the end", 35, "x", body + "x"},
        {"at the start", 0, "x", "x" + body},
        {"after the paragraph separator", 14, "x",
         "one\u00A0two\u2028three\u2029xfour\r\nfive\rsix\nseven\r\n\uFDD0"},
        {"between lone CR and LF lines", 27, "x",
         "one\u00A0two\u2028three\u2029four\r\nfive\rsixx\nseven\r\n\uFDD0"},
        {"a line break typed", 7, "\r",
         "one\u00A0two\r\n\u2028three\u2029four\r\nfive\rsix\nseven\r\n\uFDD0"},
    };
    std::vector<std::pair<std::string, QString>> rows;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        rows.emplace_back("Technote", body);
    createRows(rows);
    EXPECT_EQ(form->Information->toPlainText(), "one two\nthree\nfour\nfive\nsix\nseven\n\n")
        << "every separator and line end shows as a line break";
    int id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form->Information->setFocus();
        auto caret = form->Information->textCursor();
        caret.setPosition(c.at);
        form->Information->setTextCursor(caret);
        if (c.typed == "\r")
            QTest::keyClick(form->Information, Qt::Key_Return);
        else
            typeCharacters(form->Information, c.typed);
        guarded(&TfrmMain::Savetechnote1Click);
        const auto hex = probe.scalar("SELECT hex(Technote) FROM Notebin WHERE Id = " + std::to_string(id));
        EXPECT_EQ(hex, c.after.toUtf8().toHex().toUpper().toStdString());
        form->Table.Next();
        ++id;
    }
}

TEST_F(TypedTextTest, UndoingTheDeletionOfASeparatorBringsItBack)
{
    const QString body = "a\u2029b\rc";
    createRows({{"Technote", body}});
    form->Information->setFocus();
    auto caret = form->Information->textCursor();
    caret.setPosition(2);
    form->Information->setTextCursor(caret);
    QTest::keyClick(form->Information, Qt::Key_Backspace);
    QTest::keyClick(form->Information, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(form->Information, Qt::Key_End, Qt::ControlModifier);
    typeCharacters(form->Information, "d");
    guarded(&TfrmMain::Savetechnote1Click);
    EXPECT_EQ(probe.scalar("SELECT hex(Technote) FROM Notebin WHERE Id = 1"),
              (body + "d").toUtf8().toHex().toUpper().toStdString());
}

// Text typed just after a stand-in for a separator takes on its format; the
// next body shown must not, or its own line separators would pass for
// stand-ins too.
TEST_F(TypedTextTest, TheNextBodyShownKeepsItsOwnLineSeparators)
{
    createRows({{"Technote", "a\u2029b"}, {"Technote", "c\u2028d"}});
    form->Information->setFocus();
    auto caret = form->Information->textCursor();
    caret.setPosition(2);
    form->Information->setTextCursor(caret);
    typeCharacters(form->Information, "x");
    guarded(&TfrmMain::Savetechnote1Click);
    form->Table.Next();
    QTest::keyClick(form->Information, Qt::Key_End, Qt::ControlModifier);
    typeCharacters(form->Information, "y");
    guarded(&TfrmMain::Savetechnote1Click);
    EXPECT_EQ(stored(1, "Technote"), "a\u2029xb");
    EXPECT_EQ(stored(2, "Technote"), "c\u2028dy");
}

// A key of which nothing fits changes nothing: moving on drops the edit it
// started instead of storing the record again.
TEST_F(TypedTextTest, AKeyRefusedAtTheWidthLeavesTheRecordUnmodified)
{
    createRows({{"TechnoteSource", "ABCD"}});
    form->TechnoteSource->setFocus();
    QTest::keyClick(form->TechnoteSource, Qt::Key_End);
    typeCharacters(form->TechnoteSource, "e");
    EXPECT_EQ(form->TechnoteSource->text(), "ABCD");
    form->Topic->setFocus();
    EXPECT_EQ(form->Table.state(), CursorState::Edit);
    EXPECT_FALSE(form->Table.modified());
}

// What the user types or pastes is the memo's own line break, CR LF,
// whichever separator it carries.
TEST_F(TypedTextTest, LineBreaksTypedOrPastedIntoTheMemoAreCrLf)
{
    createRows({{"Technote", "a\u2029b"}});
    form->Information->setFocus();
    QTest::keyClick(form->Information, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(form->Information, Qt::Key_Return, Qt::ShiftModifier);
    typeCharacters(form->Information, "c");
    paste(form->Information, "\u2028d\u2029e");
    typeCharacters(form->Information, "\u2028f");
    guarded(&TfrmMain::Savetechnote1Click);
    EXPECT_EQ(probe.scalar("SELECT hex(Technote) FROM Notebin WHERE Id = 1"),
              QString("a\u2029b\r\nc\r\nd\r\ne\r\nf").toUtf8().toHex().toUpper().toStdString());
}

// An emoji typed while the record is only being browsed: leaving the
// control hands it over into the record being edited, without an error.
TEST_F(TypedTextTest, AnEmojiTypedWhileBrowsingIsHandedOverWhenTheFocusMoves)
{
    createRows({{"Topic", "AB"}});
    ModalWatcher errors(ModalWatcher::pressKey(Qt::Key_Return));
    form->Topic->setFocus();
    QTest::keyClick(form->Topic, Qt::Key_End);
    typeCharacters(form->Topic, QString::fromUcs4(U"\U0001F600"));
    form->TechnoteSource->setFocus();
    EXPECT_FALSE(errors.seen()) << errors.text().toStdString();
    EXPECT_EQ(form->Table.state(), CursorState::Edit);
    EXPECT_EQ(QString::fromStdString(form->Table.text("Topic")), "AB" + QString::fromUcs4(U"\U0001F600"));
}

TEST_F(TypedTextTest, SearchTextUpperCasesOneCharacterForEachTyped)
{
    TfrmSearch search;
    search.show();
    typeCharacters(search.SearchText, "aßbé ıﬁ");
    EXPECT_EQ(search.SearchText->text(), "AßBÉ Iﬁ");
    EXPECT_EQ(search.SearchText->cursorPosition(), 7);
    paste(search.SearchText, "ß");
    EXPECT_EQ(search.SearchText->text(), "AßBÉ Iﬁß");
}

}  // namespace
}  // namespace zorvane::test
