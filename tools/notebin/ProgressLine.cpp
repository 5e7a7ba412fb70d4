#include "ProgressLine.h"

#include <unistd.h>

#include <ostream>

namespace zorvane::notebin {
namespace {

// Clears from the cursor to the end of the line.
constexpr const char* eraseLine = "\r\x1b[K";

}  // namespace

ProgressLine::ProgressLine(std::ostream& out, std::string label, bool shown, std::size_t every)
    : out_(out)
    , label_(std::move(label))
    , shown_(shown)
    , every_(every == 0 ? 1 : every)
{
}

ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::step()
{
    ++count_;
    if (shown_ && count_ % every_ == 0)
        draw();
}

void ProgressLine::note(const std::string& message)
{
    clear();
    out_ << message << "\n";
    if (shown_ && count_ >= every_)
        draw();
}

void ProgressLine::clear()
{
    if (!drawn_)
        return;
    out_ << eraseLine << std::flush;
    drawn_ = false;
}

bool ProgressLine::onTerminal() { return ::isatty(STDERR_FILENO) == 1; }

void ProgressLine::draw()
{
    out_ << eraseLine << label_ << count_ << " technotes" << std::flush;
    drawn_ = true;
}

}  // namespace zorvane::notebin
