// Replaces the global allocation operators of the test program that includes this header and
// counts every allocation in `g_allocations`. Include it in one source file of a program only:
// the replacements are the program's own operator new and delete.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};

void* countedAllocate(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if(block == nullptr) throw std::bad_alloc();
    ++g_allocations;
    return block;
}
} // namespace

void* operator new(std::size_t size) { return countedAllocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void* operator new[](std::size_t size) { return countedAllocate(size); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
