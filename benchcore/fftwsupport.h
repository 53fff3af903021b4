// What every use of FFTW here shares: its planner's lock and buffers that
// free themselves.
#pragma once

#include <fftw3.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>

namespace fftwsupport {

// FFTW's planner may not run on two threads at once (making and destroying
// plans); executing a plan on new arrays may.
std::mutex& plannerMutex();

struct Free
{
    void operator()(void* p) const { fftw_free(p); }
};
template <typename T> using Buffer = std::unique_ptr<T[], Free>;

// Buffers from fftw_malloc all share the alignment a plan is made for,
// which executing it on new arrays requires.
template <typename T> Buffer<T> buffer(std::size_t count)
{
    auto* p = static_cast<T*>(fftw_malloc(sizeof(T) * count));
    if (p == nullptr)
        throw std::bad_alloc();
    return Buffer<T>(p);
}

// A plan made and destroyed under the planner's lock. make() answers the
// new plan; a plan FFTW cannot make throws std::bad_alloc.
class Plan
{
public:
    template <typename Make> explicit Plan(Make make)
    {
        const std::lock_guard lock(plannerMutex());
        m_plan = make();
        if (m_plan == nullptr)
            throw std::bad_alloc();
    }
    ~Plan()
    {
        const std::lock_guard lock(plannerMutex());
        fftw_destroy_plan(m_plan);
    }
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;

    fftw_plan get() const { return m_plan; }

private:
    fftw_plan m_plan = nullptr;
};

} // namespace fftwsupport
