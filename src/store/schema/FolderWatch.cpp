/*
 * Polls a folder through one non-blocking inotify descriptor: the constructor sets the watch, and
 * changed() empties the queue and compares the names in it with names_, so an event counts for one
 * call only.
 */
#include "FolderWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace zorvane {
namespace {

constexpr std::uint32_t changes =
    IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB;

}  // namespace

FolderWatch::FolderWatch(const std::string& folder, std::vector<std::string> names)
    : names_(std::move(names))
{
    descriptor_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor_ >= 0 && ::inotify_add_watch(descriptor_, folder.c_str(), changes | IN_ONLYDIR) < 0) {
        ::close(descriptor_);
        // From here on changed() answers true without reading.
        descriptor_ = -1;
    }
}

FolderWatch::~FolderWatch()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

bool FolderWatch::changed()
{
    if (descriptor_ < 0)
        return true;
    bool found = false;
    // Events are read in place, hence the alignment; read() fails if the buffer cannot hold the
    // next event.
    alignas(inotify_event) char events[4096];
    while (true) {
        const auto length = ::read(descriptor_, events, sizeof events);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            return found;  // drained
        for (auto at = events; at < events + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // A queue that overflowed lost events: any of them may have been ours.
            if ((event->mask & IN_Q_OVERFLOW) ||
                (event->len > 0 && std::find(names_.begin(), names_.end(), event->name) != names_.end()))
                found = true;
            // len counts the padding after the name too, so this lands on the next event.
            at += sizeof(inotify_event) + event->len;
        }
    }
}

}  // namespace zorvane
