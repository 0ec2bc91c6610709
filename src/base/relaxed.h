// base/relaxed.h: a value that one thread writes while others read it.
#pragma once
#include <atomic>

// A flag or count with one writer and readers on other threads (the search's stop flag, a
// thread's node count read for the thinking output). Every access is a relaxed atomic one: on
// x86 a plain load or store, so the search pays nothing for it, and no reader ever sees a torn
// value. Nothing else is published through it. It copies like the plain value, so that the
// records holding it still reset with `record = {}`.
template <typename T>
class Relaxed {
  public:
    constexpr Relaxed(T value = T{}) : value_(value) {}  // NOLINT: converts like the plain value
    Relaxed(const Relaxed& other) : value_(other.load()) {}
    Relaxed& operator=(const Relaxed& other) {
        store(other.load());
        return *this;
    }
    Relaxed& operator=(T value) {
        store(value);
        return *this;
    }
    operator T() const { return load(); }  // NOLINT: reads like the plain value
    T load() const { return value_.load(std::memory_order_relaxed); }
    void store(T value) { value_.store(value, std::memory_order_relaxed); }
    // For the owning thread only: a load and a store, not a locked read-modify-write.
    Relaxed& operator++() {
        store(load() + 1);
        return *this;
    }
    Relaxed& operator+=(T amount) {
        store(load() + amount);
        return *this;
    }

  private:
    std::atomic<T> value_;
};
