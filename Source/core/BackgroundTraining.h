// A training run on a thread of its own: one epoch after another, so that the
// thread that started it stays free to answer while it goes on. Plain C++ with
// the standard library's threads; the trainer screen runs its long trainings on
// one.
//
// The run holds what its epochs train (the network) for as long as it goes on.
// Another thread that wants to use it meanwhile asks through hold(): the run
// lets it have it at the end of the epoch under way and waits until it is
// given back, so the epochs follow one another exactly as in one run.

#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class BackgroundTraining
{
public:
    // Trains one epoch and returns the sum of its errors; called on the run's
    // thread only, never while another thread holds the run.
    using Epoch = std::function<double()>;

    // Starts a thread that calls epoch() `epochs` times, one after the other.
    BackgroundTraining (Epoch epoch, int epochs);

    // Stops the run where it stands and waits for its thread to end.
    ~BackgroundTraining();

    // What epoch() trains, kept between two epochs while this lives: the run
    // waits at the end of the epoch under way until it is given back. One at
    // a time on a thread, never on the run's own.
    class Hold
    {
    public:
        explicit Hold (BackgroundTraining& run);
        ~Hold();

        Hold (const Hold&) = delete;
        Hold& operator= (const Hold&) = delete;

    private:
        BackgroundTraining& run;
        std::unique_lock<std::mutex> lock;
    };

    // Ends the run after the epoch under way, and waits for its thread; what
    // it did stays readable. Never called from epoch() or while holding the run.
    void stop();

    // Whether every epoch asked for is done, or the run was stopped.
    bool finished() const       { return ended.load (std::memory_order_acquire); }

    // The epochs done so far; once finished(), all that were trained.
    int epochs_done() const     { return done.load (std::memory_order_acquire); }

    // The error sum of the last epoch done, 0.0 before the first. Read it once
    // finished(): while the run goes on, it may be an epoch ahead of epochs_done().
    double last_error() const   { return last.load (std::memory_order_acquire); }

private:
    void run (int epochs);

    const Epoch epoch;

    std::mutex network;
    std::condition_variable given_back;
    std::atomic<int> waiting { 0 };     // threads asking to hold the run
    std::atomic<bool> stopping { false };
    std::atomic<bool> ended { false };
    std::atomic<int> done { 0 };
    std::atomic<double> last { 0.0 };

    // Last, so that it starts once everything it uses is in place.
    std::thread thread;
};
