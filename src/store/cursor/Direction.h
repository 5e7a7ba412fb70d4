#pragma once

namespace zorvane {

// Which way through the record order a read walks: Forward from the first
// record towards the last, Backward from the last towards the first.
enum class Direction { Forward, Backward };

constexpr Direction opposite(Direction direction)
{
    return direction == Direction::Forward ? Direction::Backward : Direction::Forward;
}

}  // namespace zorvane
