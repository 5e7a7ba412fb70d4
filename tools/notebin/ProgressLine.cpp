#include "ProgressLine.h"

#include <unistd.h>

#include <algorithm>
#include <ostream>

namespace zorvane::notebin {
namespace {

// Clears from the cursor to the end of the line.
constexpr const char* eraseLine = "\r\x1b[K";

constexpr std::uint64_t wholePercent = 100;

std::uint64_t percent(std::uint64_t done, std::uint64_t total)
{
    // In long double: done * 100 may not fit 64 bits for a count of bytes.
    const auto share = static_cast<long double>(std::min(done, total)) * wholePercent / total;
    return static_cast<std::uint64_t>(share);
}

}  // namespace

ProgressLine::ProgressLine(std::ostream& out, std::string label, bool shown, std::uint64_t total, std::string unit,
                           Now now)
    : out_(out)
    , label_(std::move(label))
    , shown_(shown)
    , total_(total)
    , unit_(std::move(unit))
    , now_(std::move(now))
{
    if (shown_)
        due_ = now_() + redrawInterval;
}

ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::step() { advanceTo(done_ + 1); }

void ProgressLine::advanceTo(std::uint64_t done)
{
    done_ = done;
    drawWhenDue();
}

void ProgressLine::setTotal(std::uint64_t total) { total_ = total; }

void ProgressLine::note(const std::string& message)
{
    const bool wasDrawn = drawn_;
    clear();
    out_ << message << "\n";
    if (wasDrawn)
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

std::string ProgressLine::text(const std::string& label, std::uint64_t done, std::uint64_t total,
                               const std::string& unit)
{
    if (total == 0)
        return label + std::to_string(done) + " " + unit;
    return label + std::to_string(done) + " of " + std::to_string(total) + " " + unit + " (" +
           std::to_string(percent(done, total)) + "%)";
}

void ProgressLine::drawWhenDue()
{
    if (!shown_)
        return;
    const auto now = now_();
    if (now < due_)
        return;
    draw();
    due_ = now + redrawInterval;
}

void ProgressLine::draw()
{
    out_ << eraseLine << text(label_, done_, total_, unit_) << std::flush;
    drawn_ = true;
}

}  // namespace zorvane::notebin
