// LikePattern and TopicColumn against SQLite itself: for every text, the rows
// they find must be the rows `Topic LIKE '%' || text || '%' AND Topic <> ''`
// finds in a table of the same values.
#include "Connection.h"
#include "LikePattern.h"
#include "Statement.h"
#include "TopicColumn.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorvane {
namespace {

using Rowids = std::vector<std::int64_t>;

constexpr const char* tooComplex = "LIKE or GLOB pattern too complex";
constexpr const char* searchSql =
    "SELECT rowid FROM t WHERE Topic LIKE '%' || ?1 || '%' AND Topic <> ''";
constexpr const char* notBlob = " AND typeof(Topic) <> 'blob'";
constexpr const char* byRowid = " ORDER BY rowid";

// The bytes of a text as a test's output can show them.
std::string visible(std::string_view text)
{
    std::string shown;
    for (const char byte : text) {
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 0x20 && value < 0x7F) {
            shown += byte;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", value);
            shown += escaped;
        }
    }
    return shown;
}

std::string listed(const Rowids& rowids)
{
    std::string list;
    for (const auto rowid : rowids)
        list += " " + std::to_string(rowid);
    return "[" + list + " ]";
}

class RawStatement {
public:
    RawStatement(sqlite3* database, const std::string& sql)
        : database_(database)
    {
        if (sqlite3_prepare_v2(database, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK)
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(database));
    }
    ~RawStatement() { sqlite3_finalize(statement_); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    sqlite3_stmt* get() const { return statement_; }
    // True for a row, false at the end; throws on an error.
    bool step()
    {
        const auto result = sqlite3_step(statement_);
        if (result != SQLITE_ROW && result != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(database_));
        return result == SQLITE_ROW;
    }

private:
    sqlite3* database_;
    sqlite3_stmt* statement_ = nullptr;
};

// An in-memory table whose Topic column has no declared type, so that every
// value keeps the type it was stored with.
class MemoryTable {
public:
    MemoryTable() { RawStatement(database_, "CREATE TABLE t(Topic)").step(); }
    MemoryTable(const MemoryTable&) = delete;
    MemoryTable& operator=(const MemoryTable&) = delete;

    void insertText(std::string_view text)
    {
        insert([&](sqlite3_stmt* s) { sqlite3_bind_text(s, 1, text.data(), int(text.size()), SQLITE_TRANSIENT); });
    }
    void insertBlob(std::string_view bytes)
    {
        insert([&](sqlite3_stmt* s) { sqlite3_bind_blob(s, 1, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT); });
    }
    void insertInteger(std::int64_t value)
    {
        insert([&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 1, value); });
    }
    void insertReal(double value)
    {
        insert([&](sqlite3_stmt* s) { sqlite3_bind_double(s, 1, value); });
    }
    void insertNull()
    {
        insert([](sqlite3_stmt*) {});
    }

    // SQLite's rows for the text; nothing when SQLite refuses the pattern.
    std::optional<Rowids> likeRows(std::string_view text, const std::string& condition = "")
    {
        RawStatement search(database_, searchSql + condition + byRowid);
        sqlite3_bind_text(search.get(), 1, text.data(), int(text.size()), SQLITE_TRANSIENT);
        Rowids rowids;
        try {
            while (search.step())
                rowids.push_back(sqlite3_column_int64(search.get(), 0));
        } catch (const std::runtime_error& error) {
            if (std::string(error.what()) == tooComplex)
                return std::nullopt;
            throw;
        }
        return rowids;
    }

    // Read in topic order, as a scan of the Topic index would read them.
    TopicColumn column()
    {
        TopicColumn column;
        Statement rows(connection_, "SELECT rowid, Topic FROM t WHERE Topic <> '' ORDER BY Topic DESC");
        while (rows.step())
            column.append(rows.integer(0), rows, 1);
        column.finish();
        return column;
    }

    // The rows whose value is not a BLOB that `pattern` matches, one at a time.
    Rowids matchingTexts(const LikePattern& pattern)
    {
        RawStatement rows(database_, std::string("SELECT rowid, Topic FROM t WHERE Topic <> ''") + notBlob + byRowid);
        Rowids rowids;
        while (rows.step()) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 1));
            if (pattern.matches({text, std::size_t(sqlite3_column_bytes(rows.get(), 1))}))
                rowids.push_back(sqlite3_column_int64(rows.get(), 0));
        }
        return rowids;
    }

private:
    template <typename Bind>
    void insert(Bind bind)
    {
        RawStatement insert(database_, "INSERT INTO t(Topic) VALUES (?1)");
        bind(insert.get());
        insert.step();
    }

    Connection connection_{":memory:", SQLITE_OPEN_READWRITE, {}};
    sqlite3* database_ = connection_.handle();
};

testing::AssertionResult disagree(std::string_view text, const std::string& what)
{
    return testing::AssertionFailure() << "text \"" << visible(text) << "\": " << what;
}

// The column's scan and the pattern's row-by-row answer, both beside SQLite's.
testing::AssertionResult agreesWithSqlite(MemoryTable& table, const TopicColumn& column, std::string_view text)
{
    const LikePattern pattern(text);
    const auto expected = table.likeRows(text);
    if (!expected)
        return pattern.usable() ? disagree(text, "SQLite refuses the pattern, taken as usable")
                                : testing::AssertionSuccess();
    if (!pattern.usable())
        return disagree(text, "SQLite answers, pattern taken as unusable");
    const auto scanned = column.scan(pattern);
    if (scanned != *expected)
        return disagree(text, "scan " + listed(scanned) + ", SQLite " + listed(*expected));
    const auto expectedTexts = *table.likeRows(text, notBlob);
    const auto matched = table.matchingTexts(pattern);
    if (matched != expectedTexts)
        return disagree(text, "matches() " + listed(matched) + ", SQLite " + listed(expectedTexts));
    return testing::AssertionSuccess();
}

const std::vector<std::string>& chosenTopics()
{
    static const std::vector<std::string> topics = {
        "Café crème",
        "CAFÉ",
        "café",
        "Ελληνικά",
        "ΣΊΣΥΦΟΣ σίσυφος",
        "日本語のテキスト",
        "100% sure",
        "snake_case_name",
        "it's \"quoted\"",
        "Kelvin \xE2\x84\xAA",  // U+212A KELVIN SIGN, not folded to k
        "k",
        "K",
        "\xEF\xBF\xBD",                      // U+FFFD
        "\xEF\xBF\xBE",                      // U+FFFE, read as U+FFFD
        "x\xEF\xBF\xBFy",                    // U+FFFF, read as U+FFFD
        "overlong \xE0\x83\xA9",            // é in three bytes, read as é
        "overlong \xC0\xAF slash",          // '/' in two bytes, read as U+FFFD
        "surrogate \xED\xA0\x80",           // read as U+FFFD
        "\xA9 lone continuation",           // read as U+00A9
        "copyright \xC2\xA9",
        "lead \xC3",                        // a lead byte at the end
        "lead \xC3(",                       // a lead byte before ASCII
        "beyond \xF4\x90\x80\x80",          // past U+10FFFF
        "extra \xC3\xA9\xA9 continuation",  // one lead, two continuation bytes
        "\xFE\xFF bytes",
        "\xF8\x88\x80\x80\x80 five bytes",
        "emoji \xF0\x9F\x98\x80",
        std::string("before\0after", 12),
        std::string("\0hidden", 7),  // LIKE reads nothing, yet Topic <> ''
        "   ",
        "Mixed Case TQuery Text",
        "decoy TQXERY",                    // the first and last letters of "tquery" alone
        "a\xC3\xA9" "b, a\xE6\x97\xA5" "b",  // one character of two and of three bytes between a and b
        "a_b and a%b",
        "'';--",
    };
    return topics;
}

void fillChosen(MemoryTable& table)
{
    for (const auto& topic : chosenTopics()) {
        table.insertText(topic);
        table.insertBlob(topic);
    }
    table.insertText("");
    table.insertBlob("");
    table.insertNull();
    table.insertInteger(12345);
    table.insertInteger(-7);
    table.insertReal(1.5);
    table.insertReal(1e100);
    table.insertReal(-0.25);
}

TEST(LikePatternTest, FindsWhatSqliteFindsForChosenTexts)
{
    MemoryTable table;
    fillChosen(table);
    const auto column = table.column();
    const std::vector<std::string> texts = {
        "",
        "a",
        "A",
        "é",
        "É",
        "CAFÉ",
        "café",
        "Σ",
        "σ",
        "ς",
        "日本",
        "のテ",
        "%",
        "%%",
        "_",
        "__",
        "a_b",
        "a%b",
        "100%",
        "e_c",
        "'",
        "\"quoted\"",
        "'';--",
        "K",
        "k",
        "\xE2\x84\xAA",
        "\xEF\xBF\xBD",
        "\xEF\xBF\xBE",
        "\xEF\xBF\xBF",
        "\xE0\x83\xA9",
        "\xC0\xAF",
        "\xED\xA0\x80",
        "\xA9",
        "\xC3",
        "\xC3(",
        "\xF4\x90\x80\x80",
        "\xC3\xA9\xA9",
        "\xFE",
        "\xF8\x88\x80\x80\x80",
        "\xF0\x9F\x98\x80",
        "1.5",
        "e+100",
        "-7",
        "0.25",
        "   ",
        "tquery",
        "DXC",  // "dec" of the decoy has its first and last letters
        "TQUERY T",
        "r_",
        "_r",
        std::string("er\0whatever", 11),  // LIKE reads "%er": topics ending in "er"
        std::string("\0", 1),
        std::string("a%\0b", 4),
        "a text longer than every topic in the table, by a good many characters",
    };
    for (const auto& text : texts)
        EXPECT_TRUE(agreesWithSqlite(table, column, text));
}

TEST(LikePatternTest, RefusesPatternsSqliteRefuses)
{
    MemoryTable table;
    const std::string longestText(LikePattern::longestPattern - 2, 'a');
    table.insertText(longestText);
    table.insertText("a");
    const auto column = table.column();
    for (const auto& text : {longestText, longestText + "a", std::string(LikePattern::longestPattern * 2, 'a')})
        EXPECT_TRUE(agreesWithSqlite(table, column, text)) << text.size() << " bytes";
    const LikePattern tooLong(longestText + "a");
    EXPECT_FALSE(tooLong.usable());
    EXPECT_THROW(column.scan(tooLong), std::invalid_argument);
    EXPECT_THROW(tooLong.matches("a"), std::invalid_argument);
}

// Pieces of topics and texts: letters in both cases, wildcards, and every way
// of spelling a character that SQLite reads in its own manner.
const std::vector<std::string> alphabet = {
    "a", "A", "b", "B", "k", "K", "z", " ", "é", "É", "σ", "Σ", "ς", "日", "本", "'", "\"", "%", "_",
    "\xE2\x84\xAA", "\xEF\xBF\xBD", "\xEF\xBF\xBE", "\xEF\xBF\xBF", "\xC3", "\xA9", "\xC2\xA9", "\xE0\x83\xA9",
    "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF0\x9F\x98\x80", "\xFF",
};

class RandomTexts {
public:
    explicit RandomTexts(std::uint32_t seed)
        : random_(seed)
    {
    }

    bool chance(double probability) { return std::bernoulli_distribution(probability)(random_); }
    std::size_t below(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }
    const std::string& piece() { return alphabet[below(alphabet.size())]; }

    std::vector<std::string> topic()
    {
        std::vector<std::string> pieces(below(11));
        for (auto& piece : pieces)
            piece = chance(0.02) ? std::string(1, '\0') : this->piece();
        return pieces;
    }

    // A run of a topic, cut at pieces or at any byte, with wildcards, other
    // pieces and changes of case mixed in.
    std::string text(const std::vector<std::string>& topic)
    {
        if (topic.empty() || chance(0.05))
            return chance(0.5) ? std::string() : piece();
        const auto first = below(topic.size());
        const auto last = first + below(std::min<std::size_t>(topic.size() - first, 6));
        std::string text;
        for (auto at = first; at <= last; ++at)
            text += changed(topic[at]);
        if (chance(0.2))
            text = text.substr(below(text.size() + 1));
        if (chance(0.03))
            text += std::string(1, '\0') + piece();
        return text;
    }

private:
    std::string changed(std::string piece)
    {
        if (chance(0.15))
            return "_";
        if (chance(0.05))
            return this->piece();
        if (chance(0.15)) {
            for (auto& byte : piece) {
                if (std::isalpha(static_cast<unsigned char>(byte)))
                    byte = static_cast<char>(std::isupper(static_cast<unsigned char>(byte)) ? std::tolower(byte)
                                                                                          : std::toupper(byte));
            }
        }
        return chance(0.1) ? "%" + piece : piece;
    }

    std::mt19937 random_;
};

std::string joined(const std::vector<std::string>& pieces)
{
    std::string text;
    for (const auto& piece : pieces)
        text += piece;
    return text;
}

TEST(LikePatternTest, FindsWhatSqliteFindsForRandomTopicsAndTexts)
{
    constexpr int tables = 40;
    constexpr int topicsPerTable = 30;
    constexpr int textsPerTable = 100;
    RandomTexts random(20240611);
    for (int t = 0; t < tables; ++t) {
        MemoryTable table;
        std::vector<std::vector<std::string>> topics;
        for (int i = 0; i < topicsPerTable; ++i) {
            topics.push_back(random.topic());
            const auto topic = joined(topics.back());
            if (random.chance(0.1))
                table.insertBlob(topic);
            else if (random.chance(0.03))
                table.insertInteger(std::int64_t(random.below(1000)) - 500);
            else if (random.chance(0.03))
                table.insertReal(double(random.below(1000)) / 8);
            else
                table.insertText(topic);
        }
        const auto column = table.column();
        for (int i = 0; i < textsPerTable; ++i) {
            const auto text = random.text(topics[random.below(topics.size())]);
            ASSERT_TRUE(agreesWithSqlite(table, column, text)) << "table " << t;
            const LikePattern pattern(text);
            if (pattern.usable()) {
                EXPECT_GE(column.matchesAtMost(pattern), column.scan(pattern).size()) << visible(text);
            }
        }
    }
}

TEST(TopicColumnTest, ListsRowidsInOrderWhateverOrderRowsCameIn)
{
    TopicColumn column;
    column.append(30, "Third Topic");
    column.append(10, "first topic");
    column.append(20, std::string_view("\xC3 second topic"));
    column.append(40, "unrelated");
    column.finish();
    EXPECT_EQ(column.size(), 4u);
    EXPECT_EQ(column.scan(LikePattern("TOPIC")), (Rowids{10, 20, 30}));
    EXPECT_EQ(column.scan(LikePattern("")), (Rowids{10, 20, 30, 40}));
    // How many rows hold the rarest two bytes, and the one read by characters.
    EXPECT_EQ(column.matchesAtMost(LikePattern("UNREL")), 2u);
    EXPECT_EQ(column.matchesAtMost(LikePattern("TOPIC")), 4u);
    EXPECT_EQ(column.matchesAtMost(LikePattern("%")), 5u);
    EXPECT_GE(column.memoryBytes(), std::string_view("Third Topicfirst topic\xC3 second topicunrelated").size());
}

// Row ids within 2^32 of the lowest are kept narrower; any others whole.
TEST(TopicColumnTest, RowidsOfEverySpanComeBackAsTheyWere)
{
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
    constexpr auto highest = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t narrowSpan = std::numeric_limits<std::uint32_t>::max();
    const Rowids cases[] = {
        {1, 2, 3},
        {-5, 0, narrowSpan - 5},
        {-5, 0, narrowSpan - 4},
        {lowest, -1, 0, highest},
        {highest - 1, highest},
        {lowest, lowest + narrowSpan},
    };
    for (const auto& rowids : cases) {
        SCOPED_TRACE(::testing::PrintToString(rowids));
        TopicColumn column;
        for (auto it = rowids.rbegin(); it != rowids.rend(); ++it)
            column.append(*it, "topic " + std::to_string(*it));
        column.finish();
        EXPECT_EQ(column.scan(LikePattern("topic")), rowids);
        EXPECT_EQ(column.scan(LikePattern(" " + std::to_string(rowids.back()))), Rowids{rowids.back()});
    }
}

// A column large enough to be scanned in two halves at once: rows on both
// sides of the middle, the middle one itself, and texts of every kind of scan.
TEST(TopicColumnTest, ALargeColumnScannedInHalvesFindsWhatEachRowMatches)
{
    constexpr std::int64_t rows = 250'001;
    const char* const words[] = {"Alpha", "beta", "GAMMA", "delta_x", "ing 100%", "Ωmega", "\xff\xfe"};
    TopicColumn column;
    std::vector<std::string> topics;
    for (std::int64_t row = 0; row < rows; ++row) {
        topics.push_back(std::string(words[row % 7]) + " " + words[(row / 7) % 7] + " " + std::to_string(row));
        column.append(row * 2, topics.back());
    }
    column.finish();
    for (const std::string text : {"ALPHA", "a b", "TA_X", "ing 1%", "MA%DEL", "125000", "125001", "ωMEGA", "",
                                   "%", "_", "\xfe"}) {
        SCOPED_TRACE(visible(text));
        const LikePattern pattern(text);
        Rowids expected;
        for (std::int64_t row = 0; row < rows; ++row) {
            if (pattern.matches(topics[static_cast<std::size_t>(row)]))
                expected.push_back(row * 2);
        }
        EXPECT_EQ(column.scan(pattern), expected);
        EXPECT_GE(column.matchesAtMost(pattern), expected.size());
    }
}

}  // namespace
}  // namespace zorvane
