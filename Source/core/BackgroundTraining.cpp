#include "BackgroundTraining.h"

#include <utility>

BackgroundTraining::BackgroundTraining (Epoch epoch_to_train, int epochs)
    : epoch (std::move (epoch_to_train)),
      thread ([this, epochs] { run (epochs); })
{
}

BackgroundTraining::~BackgroundTraining()
{
    stop();
}

void BackgroundTraining::stop()
{
    // The run waits only while a hold is asked for, and every hold wakes it
    // when it is given back: nothing to wake it from here.
    stopping.store (true, std::memory_order_release);

    if (thread.joinable())
        thread.join();
}

void BackgroundTraining::run (int epochs)
{
    // The run holds the network throughout and lets go only when asked, at the
    // end of an epoch. A mutex given back after every epoch (a microsecond or
    // two) would mostly be taken straight back by the run before a thread
    // woken to have it got there.
    std::unique_lock<std::mutex> lock (network);

    for (int epoch_number = 1; epoch_number <= epochs; ++epoch_number)
    {
        if (waiting.load (std::memory_order_acquire) > 0)
            given_back.wait (lock, [this] { return waiting.load (std::memory_order_acquire) == 0; });

        if (stopping.load (std::memory_order_acquire))
            break;

        const auto error = epoch();
        last.store (error, std::memory_order_release);
        done.store (epoch_number, std::memory_order_release);
    }

    ended.store (true, std::memory_order_release);
}

//==============================================================================
BackgroundTraining::Hold::Hold (BackgroundTraining& training)
    : run (training)
{
    run.waiting.fetch_add (1, std::memory_order_acq_rel);
    lock = std::unique_lock<std::mutex> (run.network);
    run.waiting.fetch_sub (1, std::memory_order_acq_rel);
}

BackgroundTraining::Hold::~Hold()
{
    lock.unlock();
    run.given_back.notify_all();
}
