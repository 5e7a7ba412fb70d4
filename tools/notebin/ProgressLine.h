#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace zorvane::notebin {

// A line on a terminal showing how far a long run has got, "done of total"
// and a percentage, redrawn in place at most a few times a second; notes
// still get lines of their own. Off, it shows only the notes.
class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    // Often enough to see it move, rarely enough to cost nothing on a slow terminal.
    static constexpr std::chrono::milliseconds redrawInterval{250};

    // `total` 0 when it is not known: the count alone is shown. `unit` names
    // what is counted, in the plural. The first drawing waits a redraw
    // interval, so that a quick run shows nothing.
    ProgressLine(std::ostream& out, std::string label, bool shown, std::uint64_t total = 0,
                 std::string unit = "technotes", Now now = Clock::now);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Counts one more done.
    void step();
    // Sets how many are done.
    void advanceTo(std::uint64_t done);
    void setTotal(std::uint64_t total);

    // A message on a line of its own, above the count.
    void note(const std::string& message);

    // Takes the count off the screen.
    void clear();

    // True when standard error is a terminal.
    static bool onTerminal();

    // What the line says: "LABEL12 of 400 technotes (3%)", or "LABEL12 technotes" without a total.
    static std::string text(const std::string& label, std::uint64_t done, std::uint64_t total,
                            const std::string& unit);

private:
    void drawWhenDue();
    void draw();

    std::ostream& out_;
    std::string label_;
    bool shown_;
    std::uint64_t total_;
    std::string unit_;
    Now now_;
    Clock::time_point due_;
    std::uint64_t done_ = 0;
    bool drawn_ = false;
};

}  // namespace zorvane::notebin
