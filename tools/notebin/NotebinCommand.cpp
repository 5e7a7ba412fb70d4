#include "NotebinCommand.h"

#include "CommaSeparated.h"
#include "CommandLine.h"
#include "PartialFile.h"
#include "ProgressLine.h"
#include "SampleTechnotes.h"
#include "ServerConnection.h"
#include "ServerIndexBuilder.h"
#include "ServerTableChecker.h"
#include "ServerTableCreator.h"
#include "ServerTarget.h"
#include "TableBackup.h"
#include "TableChecker.h"
#include "TableCopy.h"
#include "TableCreator.h"
#include "TableFile.h"
#include "TableIndexBuilder.h"
#include "TableRestore.h"
#include "TechnoteExporter.h"
#include "TechnoteGenerator.h"
#include "TechnoteImporter.h"
#include "ToolError.h"

#include "Transaction.h"

#include <functional>
#include <limits>
#include <map>
#include <ostream>

namespace zorvane::notebin {
namespace {

constexpr std::uint64_t maxGenerated = 100'000'000;
constexpr std::uint64_t defaultSeed = 1;
constexpr int maxCodePage = 65535;

constexpr const char* overview =
    "notebin: makes, checks, fills and exports Zorvane's technote table.\n"
    "\n"
    "Zorvane keeps its technotes in the SQLite file Notebin.DB beside its\n"
    "executable. It never creates that file and has no import or export of\n"
    "its own: notebin does that.\n"
    "\n"
    "Usage:\n"
    "  notebin create PATH [--samples]   make a new, empty technote table\n"
    "  notebin check PATH                check a table's structure and health\n"
    "  notebin import TABLE SOURCE... [--dry-run] [--code-page N]\n"
    "                                    add technotes from exports, extracted\n"
    "                                    technote files, folders of them,\n"
    "                                    Paradox tables\n"
    "  notebin export TABLE DIR [--force] [--format jsonl|text]\n"
    "                                    write every technote exactly to\n"
    "                                    DIR/technotes.jsonl, or each to a file\n"
    "  notebin generate TABLE --count N [--seed S]\n"
    "                                    make a new table of synthetic technotes\n"
    "  notebin index TABLE               give a table what create makes now\n"
    "  notebin backup TABLE FILE         copy a table, even while Zorvane saves\n"
    "                                    in it\n"
    "  notebin restore BACKUP TABLE      put a backup in place of a table that\n"
    "                                    no program has open\n"
    "  notebin copy FROM TO              move a library between a table file and\n"
    "                                    a team's PostgreSQL server\n"
    "  notebin COMMAND --help            help on one command\n"
    "  notebin --version                 notebin's version\n"
    "\n"
    "create, check, import, export and index also take a team's PostgreSQL\n"
    "server where they take a table: a postgresql:// URI, or the path of a\n"
    "Notebin.server file holding a libpq connection string. backup and\n"
    "restore send a server to its own tools (pg_dump, pg_restore).\n"
    "\n"
    "Exit codes: 0 done, 1 failed, 2 bad command line.\n";

constexpr const char* createHelp =
    "Usage: notebin create PATH [--samples]\n"
    "\n"
    "Makes a new technote table file at PATH: table Notebin with the fields\n"
    "Category (40 characters), Topic (128), DelphiVersion (16),\n"
    "TechnoteSource (64) and the memo Technote, none of them required, in WAL\n"
    "journal mode. With --samples the table holds the sample technotes that\n"
    "come with Zorvane. An existing file is never overwritten.\n"
    "\n"
    "The table is made under the name PATH.notebin-partial-N beside PATH (N\n"
    "is notebin's process number) and renamed to PATH once complete: a run\n"
    "that fails or is stopped leaves nothing under PATH. One killed outright\n"
    "(kill -9, a power cut) leaves that file, which notebin check and the\n"
    "next create or generate recognise; it can be deleted.\n"
    "\n"
    "The table gets what keeps Zorvane quick with many technotes, and nothing\n"
    "else: NotebinById, an index by Id (counts and record numbers),\n"
    "NotebinByTopic, an index by Topic (searches), and NotebinTopics, the\n"
    "trigram full-text index of topics (rare words), with the three triggers\n"
    "that keep it in step with every change, whatever program makes it.\n"
    "\n"
    "PATH may also name a team's PostgreSQL server: a postgresql:// URI, or\n"
    "the path of a Notebin.server file holding a libpq connection string. There\n"
    "create makes table notebin with the same fields, an index by topic, the\n"
    "trigram index of topics (the database needs the extension pg_trgm) and\n"
    "the change counter Zorvane's status line reads, in one transaction, and\n"
    "prints the rights a team's role needs: no more than reading and writing\n"
    "technotes.\n";

constexpr const char* checkHelp =
    "Usage: notebin check PATH\n"
    "\n"
    "Reads the table file at PATH without changing it and reports its fields,\n"
    "its record order, SQLite's integrity check, the number of technotes and,\n"
    "for each of NotebinTopics, NotebinById and NotebinByTopic, whether it is\n"
    "there as notebin makes it now, as an earlier notebin made it (notebin\n"
    "index renews it) or changed by hand, and whether the search index\n"
    "NotebinTopics matches the table. Of a table an earlier notebin made it\n"
    "says that the block counts NotebinBlocks and the topic log\n"
    "NotebinTopicLog are no longer used, though their triggers still run on\n"
    "every change, and that notebin index removes them. A file a killed\n"
    "notebin left unfinished (PATH.notebin-partial-N) is said to be one.\n"
    "Exit code 0 when the table is healthy, 1 when it is not or cannot be\n"
    "read: a search index that does not match the table, or triggers left\n"
    "writing to a table that is gone, which make every change fail. What\n"
    "notebin index would renew or remove is no fault: Zorvane works on such\n"
    "a table as it is.\n"
    "\n"
    "PATH may also name a team's PostgreSQL server (see notebin copy --help).\n"
    "There check reads, without changing anything, the fields of table notebin\n"
    "as Zorvane reads them, the number of technotes, the database's encoding\n"
    "(UTF8), the extension pg_trgm, and whether each thing notebin create\n"
    "makes beside the table is there as notebin makes it: the index by topic\n"
    "notebin_by_topic, the search's trigram index notebin_topics (on the\n"
    "expression the search uses), and the change counter notebin_changes,\n"
    "which also keeps the number of technotes, with its function and its\n"
    "triggers notebin_count_insert, notebin_count_delete and\n"
    "notebin_count_change. For what is missing it\n"
    "says to run notebin index; for what is there otherwise, what to drop\n"
    "first. Exit code 1 when the table is missing or cannot be read, the\n"
    "encoding is not UTF8, or the change counter, its function or a trigger\n"
    "is missing or altered: then programs miss each other's changes, or a\n"
    "team's role cannot save. A missing or altered index only slows searches:\n"
    "no fault.\n";

constexpr const char* importHelp =
    "Usage: notebin import TABLE SOURCE... [--dry-run] [--code-page N]\n"
    "\n"
    "Adds technotes to the existing table file TABLE, or to table notebin of a\n"
    "team's PostgreSQL server (see notebin copy --help). Each SOURCE is one of:\n"
    "\n"
    "  a JSON Lines file, as notebin export writes it (see notebin export\n"
    "    --help for its format): a file whose name ends in .jsonl, or whose\n"
    "    first character is \"{\". Every value is stored as it is in the file,\n"
    "    with its storage class; an empty text stays empty, apart from a blank\n"
    "    (null) value. A file whose last line has no line end, that holds\n"
    "    fewer or more technotes than its header announces, or that has a line\n"
    "    out of the format (nested deeper than it, or giving a key twice) is\n"
    "    refused, naming the line.\n"
    "  an extracted technote file, as Zorvane's Extract command (and notebin\n"
    "    export --format text) writes it: the topic, category and Delphi\n"
    "    version from their lines, the body from line 15 on. The file is read\n"
    "    as UTF-8 or, when it is not valid UTF-8, as Windows-1252; its lines\n"
    "    may end with CR LF or LF. It has no technote source, so that field\n"
    "    stays blank. A file holding a NUL byte is refused, naming the line.\n"
    "  a folder: each file in it, in name order (hidden files aside), is a\n"
    "    JSON Lines file or an extracted technote file, told apart as above.\n"
    "  a Paradox table: a file whose name ends in .DB, with its memo file\n"
    "    (.MB) beside it. Its fields Category, Topic, DelphiVersion,\n"
    "    TechnoteSource and Technote are found by name in any letter case and\n"
    "    may be alpha or memo fields; the text is turned from the table's code\n"
    "    page into UTF-8. A table without one of them is refused.\n"
    "\n"
    "From extracted files and Paradox tables, an empty value is stored blank.\n"
    "A text longer than its field (counted in characters) is cut to the\n"
    "field's width, and each cut is reported on standard error.\n"
    "\n"
    "Extract writes a body as Zorvane shows it: a long paragraph is wrapped\n"
    "where the memo wraps it on screen, and each wrap point becomes a line\n"
    "break in the file. Import keeps those line breaks, so such a paragraph\n"
    "comes back as several lines.\n"
    "\n"
    "Everything is added in one transaction: when any source fails, nothing is\n"
    "added, and the message names the file and, in a Paradox table, the\n"
    "record. On a terminal a count shows how far a long import has got.\n"
    "\n"
    "A server holds text only, in UTF-8 without NUL characters: a value it\n"
    "cannot hold (a blob, a number stored as a number, text that is not UTF-8\n"
    "or holds a NUL) is refused, naming the file and line, and nothing is\n"
    "added. The role notebin connects as needs the right to add technotes\n"
    "(the GRANTs notebin create prints). Other programs see the new\n"
    "technotes at their next tick.\n"
    "\n"
    "  --dry-run       read and check every source and report what would be\n"
    "                  imported; the table is not changed\n"
    "  --code-page N   read Paradox tables as code page N (437, 850, 1252, ...)\n"
    "                  instead of the one they name\n";

constexpr const char* exportHelp =
    "Usage: notebin export TABLE DIR [--force] [--format jsonl|text]\n"
    "\n"
    "Writes every technote of the table file TABLE, in record order, into the\n"
    "folder DIR, which is made when missing. notebin import reads what it\n"
    "writes back into a table. TABLE may also name a team's PostgreSQL\n"
    "server (see notebin copy --help), whose values are all text.\n"
    "\n"
    "--format jsonl (the default) writes one file, DIR/technotes.jsonl, that\n"
    "carries every value exactly: JSON Lines, that is UTF-8 text with one JSON\n"
    "value a line, each line ending with LF. The first line is a header:\n"
    "\n"
    "  {\"format\":\"notebin-technotes\",\"version\":1,\"fields\":[\"Category\",\n"
    "   \"Topic\",\"DelphiVersion\",\"TechnoteSource\",\"Technote\"],\"count\":N}\n"
    "\n"
    "N is the number of technote lines that follow, one JSON object each, with\n"
    "the five fields as keys. Each field's value is null for a blank (NULL)\n"
    "value, else an object with one key that names how SQLite stores it:\n"
    "\n"
    "  {\"text\":\"...\"}       text: valid UTF-8 without NUL characters\n"
    "  {\"text_hex\":\"...\"}   any other text, its bytes as hexadecimal digits\n"
    "  {\"integer\":N}        a 64-bit whole number\n"
    "  {\"real\":\"...\"}       a floating-point number, as the shortest decimal\n"
    "                       that reads back to the same double\n"
    "  {\"blob_hex\":\"...\"}   a blob, its bytes as hexadecimal digits\n"
    "\n"
    "Export then import into a new table gives back every value, byte for byte\n"
    "and with its storage class (a table with TEXT fields, as notebin makes,\n"
    "keeps a number as text of the same digits), in the same order.\n"
    "\n"
    "--format text writes each technote to a file of its own in the layout of\n"
    "Zorvane's Extract command, in UTF-8 with CR LF line ends, the body in its\n"
    "own lines (not wrapped as on screen). Each is named after the technote's\n"
    "record number and topic, without the characters a file name cannot hold\n"
    "and without control and text-direction characters, within 80 characters\n"
    "and the 255 bytes a file name may take: \"000017 HOW TO PRINT A FORM.tnt\".\n"
    "These files lose what the layout cannot carry: the technote source (it\n"
    "comes back blank), line ends (they become CR LF), a line break at the very\n"
    "end of a body (it is dropped), a line break in a topic, category or\n"
    "version (it becomes a blank), the difference between an empty and a blank\n"
    "value (both come back blank), how a value was stored (all comes back as\n"
    "text), and text that is not UTF-8 (it comes back read as Windows-1252).\n"
    "\n"
    "An existing file is never overwritten: when any file is in the way,\n"
    "nothing is written. --force replaces such files. A failed export (a full\n"
    "disk) leaves none of its files: they are written into a hidden folder\n"
    "named .notebin-export-... in DIR, or beside DIR when it is new, and put\n"
    "in place once all are on disk. An export that was killed may leave that\n"
    "folder behind; it can be deleted. On a terminal a line shows how far a\n"
    "long export has got.\n";

constexpr const char* generateHelp =
    "Usage: notebin generate TABLE --count N [--seed S]\n"
    "\n"
    "Makes a new table file TABLE, as notebin create does, holding N synthetic\n"
    "technotes for benchmarks: upper-case topics of 3 to 12 words (a quarter\n"
    "of them naming an engine error code such as $2A04), bodies of 200 bytes\n"
    "to 8 KB (most of them short) in wrapped lines with some code,\n"
    "categories and Delphi versions from Zorvane's lists, each of them used\n"
    "once N is 38 or more. The same seed (1 unless given) gives the same\n"
    "technotes. A million take well under a minute. An existing file is never\n"
    "overwritten; the table is made under a temporary name and renamed once\n"
    "complete, as by notebin create. On a terminal a line shows how far it\n"
    "has got.\n";

constexpr const char* indexHelp =
    "Usage: notebin index TABLE\n"
    "\n"
    "Gives the existing table file TABLE what notebin create makes now, in one\n"
    "transaction:\n"
    "\n"
    "  it adds what the table lacks: NotebinByTopic, and where the table's row\n"
    "    id is the field Id (as in every table notebin makes) NotebinById and\n"
    "    the full-text index of topics NotebinTopics with its three triggers;\n"
    "  it renews what an earlier notebin made: a full-text index whose update\n"
    "    trigger missed a row id changed by SET rowid gets today's trigger and\n"
    "    is rebuilt;\n"
    "  it removes what earlier notebins made and Zorvane no longer uses, whose\n"
    "    triggers ran on every change: the block counts NotebinBlocks and the\n"
    "    topic log NotebinTopicLog, with their triggers.\n"
    "\n"
    "It says what it added, renewed and removed, a line each. What is there as\n"
    "notebin makes it is left alone, and so is what no notebin made (an index\n"
    "or a trigger changed by hand under one of these names): notebin check says\n"
    "what to do with it. Zorvane works without them; with them a large table\n"
    "counts, numbers its records and searches quickly. On a terminal a line\n"
    "shows how many of them are done.\n"
    "\n"
    "TABLE may also name a team's PostgreSQL server (see notebin copy --help).\n"
    "There index makes, in one transaction, what table notebin lacks of what\n"
    "notebin create makes beside it: the index by topic, the search's trigram\n"
    "index (the database needs pg_trgm), and the change counter with its\n"
    "function and triggers, through which programs see each other's changes;\n"
    "when it makes any of these it counts the technotes again.\n"
    "It never drops a table, a technote or anything else: what is there\n"
    "otherwise than notebin makes it is left as it is (notebin check says\n"
    "what to drop). It runs as the table's owner (or a member of that role),\n"
    "who alone may add indexes and triggers; other roles are refused.\n";

constexpr const char* backupHelp =
    "Usage: notebin backup TABLE FILE\n"
    "\n"
    "Copies the table file TABLE to the new file FILE, also while Zorvane or\n"
    "another program has the table open and saves in it: the copy holds the\n"
    "table as it was at one moment, every save committed by then included\n"
    "(also those still in the table's -wal file), and none in part. It is\n"
    "SQLite's online backup of all pages within one read transaction, so the\n"
    "copy keeps the page size, the indexes and their triggers, and the WAL\n"
    "journal mode. The copy is made under the name FILE.notebin-partial-N\n"
    "and renamed to FILE when complete: an existing file is never overwritten.\n"
    "On a terminal a line shows the pages copied.\n"
    "\n"
    "To put a backup in place, close Zorvane and every other program that has\n"
    "the table open and run notebin restore, which checks the backup as\n"
    "notebin check does and replaces the table whole.\n";

constexpr const char* restoreHelp =
    "Usage: notebin restore BACKUP TABLE\n"
    "\n"
    "Puts the backup file BACKUP in place of the table file TABLE, whole or\n"
    "not at all, while no program has the table open. A program that had it\n"
    "open would go on using the file it opened and its log: its saves would\n"
    "be lost, or mixed into the restored table.\n"
    "\n"
    "restore refuses, naming the process where the lock tells it, while a\n"
    "program holds one of the locks that show the table is open: SQLite's on\n"
    "TABLE-shm (every connection to a table in WAL mode, as notebin makes\n"
    "them, holds it while open), SQLite's on TABLE (held while reading or\n"
    "writing), or a record lock in TABLE.lck (Zorvane editing a technote).\n"
    "Then it holds those locks itself until it is done, so that no program\n"
    "opens the table meanwhile. It checks BACKUP as notebin check does\n"
    "(structure, SQLite's integrity check, indexes) and refuses one that is\n"
    "not healthy. It copies BACKUP through SQLite to TABLE.notebin-partial-N\n"
    "beside the table, writes the copy to disk, renames the old table's log\n"
    "(TABLE-wal, TABLE-journal) aside and removes TABLE-shm, since SQLite\n"
    "would apply the old log to the restored table, renames the copy to TABLE\n"
    "and writes the folder to disk. A failure on the way puts the old log\n"
    "back and leaves TABLE as it was; a restore killed outright (kill -9, a\n"
    "power cut) may leave TABLE-wal.notebin-restore-N, the old table's log.\n"
    "\n"
    "What restore cannot see: a program that reads the table from a folder it\n"
    "may not write opens it without any lock (Zorvane then shows it\n"
    "read-only); a table in a rollback journal mode (not as notebin makes it)\n"
    "is locked only while a program reads or writes it; and on a network\n"
    "folder locks do not reach other computers. Close such programs before\n"
    "restoring.\n"
    "\n"
    "A team's server is restored with its own tools, pg_restore or psql, from\n"
    "what pg_dump wrote; restore refuses it.\n";

constexpr const char* copyHelp =
    "Usage: notebin copy FROM TO\n"
    "\n"
    "Copies every technote, with its Id, from FROM into a new table TO, in one\n"
    "transaction. Each of FROM and TO is a table file, or a team's PostgreSQL\n"
    "server: a postgresql:// URI, or the path of a Notebin.server file holding\n"
    "a libpq connection string. A table file TO is made as notebin create\n"
    "makes one; on a server, table notebin is made with its indexes, as\n"
    "notebin create makes it there, and the rights a team's role needs are\n"
    "printed. Neither ever replaces a table that is there.\n"
    "\n"
    "The server holds text only, in UTF-8 without NUL characters. A value it\n"
    "cannot hold (a blob, a number stored as a number, text that is not UTF-8\n"
    "or holds a NUL) is refused, naming the technote's Id and the field, and\n"
    "nothing is copied. Everything else comes back byte for byte.\n"
    "\n"
    "A password never goes on the command line or into Notebin.server:\n"
    "libpq takes it from PostgreSQL's password file (~/.pgpass) or\n"
    "PGPASSWORD.\n";

bool wantsHelp(const std::vector<std::string>& arguments)
{
    return arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h");
}

std::string plural(std::size_t count) { return std::to_string(count) + (count == 1 ? " technote" : " technotes"); }

// Temporaries of runs killed while making `target`, for the user to delete.
void noteLeftovers(const std::string& command, const std::string& target, std::ostream& err)
{
    for (const auto& path : PartialFile::leftoversFor(target))
        err << "notebin " << command << ": " << path << ": " << PartialFile::leftoverNote(path) << "\n";
}

// What a team's role needs on the server, for its administrator to run.
void printGrants(std::ostream& out)
{
    out << "A team's role (ROLE below) needs these rights, and no more:\n";
    for (const auto& grant : ServerTableCreator::grants())
        out << "  " << grant << ";\n";
}

void createOnServer(const ServerAddress& address, const std::vector<Technote>& technotes, std::ostream& out)
{
    ServerConnection server(address);
    ServerTableCreator::create(server, [&](ServerConnection& target) {
        for (const auto& technote : technotes) {
            std::vector<FieldValue> values;
            for (const auto* field : fieldsOf(technote))
                values.push_back(textValue(*field));
            target.run("INSERT INTO notebin (category, topic, delphiversion, technotesource, technote) "
                       "VALUES ($1, $2, $3, $4, $5)",
                       values);
        }
    });
    out << address.description() << ": created with " << plural(technotes.size()) << "\n";
    printGrants(out);
}

int create(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    const CommandLine line(arguments, {"--samples"});
    if (line.positional().size() != 1)
        throw UsageError("create takes one PATH");
    const auto& path = line.positional()[0];
    const auto technotes = line.has("--samples") ? sampleTechnotes() : std::vector<Technote>{};
    if (const auto server = serverNamedBy(path)) {
        createOnServer(*server, technotes, out);
        return exitSuccess;
    }
    noteLeftovers("create", path, err);
    TableCreator::create(path, technotes, "create");
    out << path << ": created with " << plural(technotes.size()) << "\n";
    return exitSuccess;
}

int check(const std::vector<std::string>& arguments, std::ostream& out, std::ostream&)
{
    const CommandLine line(arguments, {});
    if (line.positional().size() != 1)
        throw UsageError("check takes one PATH");
    const auto& path = line.positional()[0];
    const auto server = serverNamedBy(path);
    const auto report = server ? ServerTableChecker::check(*server, path) : TableChecker::check(path);
    out << (server ? server->description() : path) << ": " << (report.healthy ? "OK" : "NOT OK") << "\n";
    for (const auto& finding : report.findings)
        out << "  " << finding << "\n";
    return report.healthy ? exitSuccess : exitFailure;
}

int import(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    const CommandLine line(arguments, {"--dry-run"}, {"--code-page"});
    if (line.positional().size() < 2)
        throw UsageError("import takes a TABLE and at least one SOURCE");
    ImportOptions options;
    options.dryRun = line.has("--dry-run");
    if (const auto codePage = line.number("--code-page", maxCodePage))
        options.codePage = static_cast<int>(*codePage);
    options.progress = ProgressLine::onTerminal();
    const std::vector<std::string> sources(line.positional().begin() + 1, line.positional().end());
    TechnoteImporter(line.positional()[0], options, out, err).import(sources);
    return exitSuccess;
}

ExportFormat exportFormat(const CommandLine& line)
{
    const auto format = line.value("--format").value_or("jsonl");
    if (format == "jsonl")
        return ExportFormat::JsonLines;
    if (format == "text")
        return ExportFormat::Text;
    throw UsageError("--format is jsonl or text, not " + format);
}

int exportAll(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    const CommandLine line(arguments, {"--force"}, {"--format"});
    if (line.positional().size() != 2)
        throw UsageError("export takes a TABLE and a DIR");
    const auto& table = line.positional()[0];
    const auto& folder = line.positional()[1];
    ExportOptions options;
    options.format = exportFormat(line);
    options.force = line.has("--force");
    options.progress = ProgressLine::onTerminal();
    const auto written = TechnoteExporter(table, folder, options, err).exportAll();
    out << table << ": exported " << plural(written) << " to " << folder << "\n";
    return exitSuccess;
}

int generate(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    const CommandLine line(arguments, {}, {"--count", "--seed"});
    if (line.positional().size() != 1)
        throw UsageError("generate takes one TABLE");
    const auto count = line.number("--count", maxGenerated);
    if (!count)
        throw UsageError("generate needs --count N");
    const auto seed = line.number("--seed", std::numeric_limits<std::uint64_t>::max()).value_or(defaultSeed);
    const auto& path = line.positional()[0];
    noteLeftovers("generate", path, err);
    TechnoteGenerator generator(seed);
    ProgressLine progress(err, "notebin generate: ", ProgressLine::onTerminal(), *count);
    std::uint64_t made = 0;
    TableCreator::create(path, [&](Technote& technote) {
        if (made == *count)
            return false;
        generator.next(technote);
        ++made;
        progress.step();
        return true;
    }, "generate");
    progress.clear();
    out << path << ": created with " << plural(made) << " (seed " << seed << ")\n";
    return exitSuccess;
}

// What index did: what it added, renewed, removed and left as it was, a line each.
std::vector<std::string> indexLines(const TableIndexBuilder::Changes& changes)
{
    std::vector<std::string> lines;
    if (!changes.added.empty())
        lines.push_back("added " + commaSeparated(changes.added));
    if (!changes.renewed.empty())
        lines.push_back("renewed " + commaSeparated(changes.renewed));
    for (const auto& removal : changes.removed)
        lines.push_back("removed the " + removal.label + " " + removal.name + ", no longer used" +
                        (removal.triggers.empty() ? "" : ", and its triggers " + commaSeparated(removal.triggers)));
    for (const auto& name : changes.leftAsTheyAre)
        lines.push_back("left " + name + " as it is: not as notebin makes it (see notebin check)");
    if (lines.empty())
        lines.push_back("has every index already");
    return lines;
}

TableIndexBuilder::Changes indexFile(const std::string& path, const TableIndexBuilder::Progress& progress)
{
    auto file = TableFile::open(path);
    if (file->readOnly())
        throw ToolError(path + ": the file cannot be written");
    Transaction transaction(file->connection());
    const auto changes = TableIndexBuilder::update(file->connection(), file->schema().idIsRowid(), progress);
    transaction.commit();
    return changes;
}

int index(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    const CommandLine line(arguments, {});
    if (line.positional().size() != 1)
        throw UsageError("index takes one TABLE");
    const auto& path = line.positional()[0];
    ProgressLine progress(err, "notebin index: ", ProgressLine::onTerminal(), 0, "indexes");
    const auto step = [&](std::size_t done, std::size_t total) {
        progress.setTotal(total);
        progress.advanceTo(done);
    };
    const auto server = serverNamedBy(path);
    const auto changes = server ? ServerIndexBuilder::update(*server, step) : indexFile(path, step);
    progress.clear();
    for (const auto& said : indexLines(changes))
        out << (server ? server->description() : path) << ": " << said << "\n";
    return exitSuccess;
}

// What backup and restore did: a table copied page by page between two files.
struct PageCopy {
    std::string from;
    std::string to;
    std::int64_t technotes;
};

using CopyPages = std::function<std::int64_t(const std::string&, const std::string&, ProgressLine&)>;

PageCopy copyPages(const std::vector<std::string>& arguments, const std::string& command, const char* usage,
                   const CopyPages& copy, std::ostream& err)
{
    const CommandLine line(arguments, {});
    if (line.positional().size() != 2)
        throw UsageError(usage);
    const auto& from = line.positional()[0];
    const auto& to = line.positional()[1];
    ProgressLine progress(err, "notebin " + command + ": ", ProgressLine::onTerminal(), 0, "pages");
    const auto technotes = copy(from, to, progress);
    progress.clear();
    return {from, to, technotes};
}

int backup(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    if (!arguments.empty() && serverNamedBy(arguments[0]))
        throw ToolError("a server's table is backed up with the server's own tools: pg_dump --table=notebin "
                        "(or notebin copy into a table file)");
    const auto done = copyPages(arguments, "backup", "backup takes a TABLE and a FILE", TableBackup::copy, err);
    out << done.from << ": backed up " << plural(static_cast<std::size_t>(done.technotes)) << " to " << done.to
        << "\n";
    return exitSuccess;
}

int restore(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    for (const auto& argument : arguments) {
        if (serverNamedBy(argument))
            throw ToolError("a server's table is restored with the server's own tools: pg_restore, or psql for "
                            "a plain pg_dump (or notebin copy from a table file into a server without the table)");
    }
    const auto done = copyPages(arguments, "restore", "restore takes a BACKUP and a TABLE", TableRestore::restore, err);
    out << done.to << ": restored " << plural(static_cast<std::size_t>(done.technotes)) << " from " << done.from
        << "\n";
    return exitSuccess;
}

int copy(const std::vector<std::string>& arguments, std::ostream& out, std::ostream&)
{
    const CommandLine line(arguments, {});
    if (line.positional().size() != 2)
        throw UsageError("copy takes FROM and TO");
    const auto done = TableCopy::copy(line.positional()[0], line.positional()[1]);
    out << done.from << ": copied " << plural(static_cast<std::size_t>(done.technotes)) << " to " << done.to << "\n";
    if (done.toServer)
        printGrants(out);
    return exitSuccess;
}

struct Command {
    const char* help;
    std::function<int(const std::vector<std::string>&, std::ostream&, std::ostream&)> run;
};

const std::map<std::string, Command>& commands()
{
    static const std::map<std::string, Command> table = {
        {"create", {createHelp, create}},     {"check", {checkHelp, check}},
        {"import", {importHelp, import}},     {"export", {exportHelp, exportAll}},
        {"generate", {generateHelp, generate}}, {"index", {indexHelp, index}},
        {"backup", {backupHelp, backup}},     {"restore", {restoreHelp, restore}},
        {"copy", {copyHelp, copy}},
    };
    return table;
}

// What is wrong on one line, then where help is on a second: the whole help would bury it.
int usageError(const std::string& message, const std::string& command, std::ostream& err)
{
    err << message << "\nTry 'notebin " << (command.empty() ? "" : command + " ") << "--help'\n";
    return exitUsage;
}

}  // namespace

int runCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    if (arguments.size() == 1 && arguments[0] == "--version") {
        out << "notebin (Zorvane) " << ZORVANE_VERSION << "\n";
        return exitSuccess;
    }
    if (wantsHelp(arguments) || (!arguments.empty() && arguments[0] == "help")) {
        out << overview;
        return exitSuccess;
    }
    if (arguments.empty())
        return usageError("notebin: no command given", "", err);
    const auto command = commands().find(arguments[0]);
    if (command == commands().end())
        return usageError("notebin: unknown command " + arguments[0], "", err);
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (wantsHelp(rest)) {
        out << command->second.help;
        return exitSuccess;
    }
    try {
        return command->second.run(rest, out, err);
    } catch (const UsageError& e) {
        return usageError("notebin " + arguments[0] + ": " + e.what(), arguments[0], err);
    } catch (const std::exception& e) {
        err << "notebin " << arguments[0] << ": " << e.what() << "\n";
        return exitFailure;
    }
}

}  // namespace zorvane::notebin
