#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <limits>
#include <memory>
#include <new>

namespace zorvane {

// Buffers of a megabyte and more are mapped from the system and go back to
// it whole when freed; smaller ones come from the heap. For the few large
// buffers a thread grows and drops (the copy of the topics), which would
// otherwise leave the top of its heap holding tens of megabytes.
template <class T>
class MappedAllocator {
public:
    using value_type = T;

    MappedAllocator() = default;
    template <class U>
    MappedAllocator(const MappedAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        if (!mapped(n))
            return std::allocator<T>().allocate(n);
        void* mapping = ::mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED)
            throw std::bad_alloc();
        return static_cast<T*>(mapping);
    }

    void deallocate(T* buffer, std::size_t n) noexcept
    {
        if (mapped(n))
            ::munmap(buffer, n * sizeof(T));
        else
            std::allocator<T>().deallocate(buffer, n);
    }

    template <class U>
    bool operator==(const MappedAllocator<U>&) const noexcept
    {
        return true;
    }

private:
    static constexpr std::size_t mappedFrom = 1024 * 1024;

    static bool mapped(std::size_t n) { return n * sizeof(T) >= mappedFrom; }
};

}  // namespace zorvane
