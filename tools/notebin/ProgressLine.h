#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

namespace zorvane::notebin {

// A line on a terminal counting technotes as a long run goes on, redrawn in
// place; notes still get lines of their own. Off, it shows only the notes.
class ProgressLine {
public:
    // Redraws after every `every` technotes.
    ProgressLine(std::ostream& out, std::string label, bool shown, std::size_t every = 1000);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Counts one technote.
    void step();

    // A message on a line of its own, above the count.
    void note(const std::string& message);

    // Takes the count off the screen.
    void clear();

    // True when standard error is a terminal.
    static bool onTerminal();

private:
    void draw();

    std::ostream& out_;
    std::string label_;
    bool shown_;
    std::size_t every_;
    std::size_t count_ = 0;
    bool drawn_ = false;
};

}  // namespace zorvane::notebin
