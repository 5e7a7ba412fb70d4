#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace zorvane::bench {

// The server on its own, one libpq query with nothing of Zorvane in between:
// what each operation on a team's table is measured against. Each takes the
// connection string of the database to measure.
class ServerFloor {
public:
    static void count(benchmark::State& state, const std::string& connection);
    // The grid's columns of the last `rows` technotes, by Id.
    static void lastRows(benchmark::State& state, const std::string& connection, int rows);
    // The number of topics holding `text` as the search finds them: ASCII
    // letters folded alike, % and _ as wildcards, no escape character.
    static void search(benchmark::State& state, const std::string& connection, const std::string& text);
    // The same count with the trigram index left out, as a plain match reads
    // every topic: what a search would cost without the index.
    static void searchWithoutIndex(benchmark::State& state, const std::string& connection, const std::string& text);
    // PostgreSQL's LIKE, which tells capitals from small letters: not the
    // search's answer, but the fastest pattern match the server has.
    static void caseSensitiveSearch(benchmark::State& state, const std::string& connection, const std::string& text);
};

}  // namespace zorvane::bench
