// How fast the network core trains and answers, and how an epoch of the ten
// digits compares with FANN doing the same job in the same run; and how fast a
// long training goes on a thread of its own, as the screen runs it, against the
// same epochs in one loop.
//
// Every benchmark takes the usual Google Benchmark flags. After the runs, one
// summary line gives the median 7-7-10 epoch of each library and their ratio,
// and one the throughput of the training thread against one loop.

#include "BackgroundTraining.h"
#include "LearningCurve.h"
#include "MLP.h"

#include <benchmark/benchmark.h>
#include <doublefann.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{
    // The same table as the screen's digit_segments, kept here because that
    // header brings JUCE with it. Segments a to g.
    const std::array<std::array<double, 7>, 10> digit_segments {{
        { 1, 1, 1, 1, 1, 1, 0 }, // 0
        { 0, 1, 1, 0, 0, 0, 0 }, // 1
        { 1, 1, 0, 1, 1, 0, 1 }, // 2
        { 1, 1, 1, 1, 0, 0, 1 }, // 3
        { 0, 1, 1, 0, 0, 1, 1 }, // 4
        { 1, 0, 1, 1, 0, 1, 1 }, // 5
        { 1, 0, 1, 1, 1, 1, 1 }, // 6
        { 1, 1, 1, 0, 0, 0, 0 }, // 7
        { 1, 1, 1, 1, 1, 1, 1 }, // 8
        { 1, 1, 1, 1, 0, 1, 1 }, // 9
    }};

    // One program's network shape and training targets, as its profile has them.
    struct Task
    {
        std::string name;
        std::vector<int> layers;
        std::array<std::vector<double>, 10> targets;
    };

    std::vector<Task> make_tasks()
    {
        Task ten { "7-7-10", { 7, 7, 10 }, {} };
        Task seven { "7-7-7", { 7, 7, 7 }, {} };
        Task one { "7-7-1", { 7, 7, 1 }, {} };

        for (std::size_t digit = 0; digit < 10; ++digit)
        {
            ten.targets[digit].assign (10, 0.0);
            ten.targets[digit][digit] = 1.0;
            seven.targets[digit].assign (digit_segments[digit].begin(), digit_segments[digit].end());
        }

        // Written out as the 7-7-1 program has them: 0.05 + 0.1 * d misses some by a bit.
        one.targets = {{ { 0.05 }, { 0.15 }, { 0.25 }, { 0.35 }, { 0.45 },
                         { 0.55 }, { 0.65 }, { 0.75 }, { 0.85 }, { 0.95 } }};

        return { ten, seven, one };
    }

    std::vector<double> digit_input (std::size_t digit)
    {
        return { digit_segments[digit].begin(), digit_segments[digit].end() };
    }

    // The same starting weights on every run and in every benchmark.
    MultiLayerPerceptron make_network (const Task& task)
    {
        std::srand (1);
        return MultiLayerPerceptron (task.layers, 1.0, 0.5);
    }

    // One epoch as the screen trains it: every digit in order, errors summed.
    double train_epoch (MultiLayerPerceptron& net, const Task& task)
    {
        double error = 0.0;

        for (std::size_t digit = 0; digit < digit_segments.size(); ++digit)
            error = error + net.train (digit_segments[digit].data(), task.targets[digit].data());

        return error;
    }

    //==============================================================================
    // One bp() per iteration, through its by-value interface, cycling the digits.
    void bench_bp (benchmark::State& state, const Task& task)
    {
        auto net = make_network (task);
        std::vector<std::vector<double>> inputs;

        for (std::size_t digit = 0; digit < 10; ++digit)
            inputs.push_back (digit_input (digit));

        std::size_t digit = 0;

        for (auto _ : state)
        {
            benchmark::DoNotOptimize (net.bp (inputs[digit], task.targets[digit]));
            digit = (digit + 1) % 10;
        }
    }

    // One run() per iteration on a trained network, cycling the digits.
    void bench_run (benchmark::State& state, const Task& task)
    {
        auto net = make_network (task);

        for (int epoch = 0; epoch < 1000; ++epoch)
            train_epoch (net, task);

        std::vector<std::vector<double>> inputs;

        for (std::size_t digit = 0; digit < 10; ++digit)
            inputs.push_back (digit_input (digit));

        std::size_t digit = 0;

        for (auto _ : state)
        {
            benchmark::DoNotOptimize (net.run (inputs[digit]));
            digit = (digit + 1) % 10;
        }
    }

    // One epoch of the ten digits per iteration; the network goes on learning.
    void bench_epoch (benchmark::State& state, const Task& task)
    {
        auto net = make_network (task);

        for (auto _ : state)
            benchmark::DoNotOptimize (train_epoch (net, task));
    }

    // A fresh network trained for state.range (0) epochs in one loop, as the
    // screen's "Train some more" trains a short run; with state.range (1) = 1,
    // each epoch's mean error recorded in a learning curve, as the screen does.
    void bench_training_loop (benchmark::State& state, const Task& task)
    {
        const auto epochs = state.range (0);
        const auto record = state.range (1) != 0;

        for (auto _ : state)
        {
            state.PauseTiming();
            auto net = make_network (task);
            LearningCurve curve;
            state.ResumeTiming();

            double error = 0.0;

            for (std::int64_t epoch = 0; epoch < epochs; ++epoch)
            {
                error = train_epoch (net, task);

                if (record)
                    curve.add (error / 10.0);
            }

            benchmark::DoNotOptimize (error / 10.0);
            benchmark::DoNotOptimize (curve.epoch_count());
        }
    }

    //==============================================================================
    // A long training as the screen runs it, against the same epochs in one
    // loop: each repetition trains a fresh network for `long_run_epochs`.
    constexpr int long_run_epochs = 200000;

    // On a thread of its own, recording its learning curve as the screen's
    // runs do, while this thread looks at its progress every millisecond (the
    // screen looks twenty times a second); with state.range (0) = n, it also
    // holds the network for a recognition pass every n-th look, as a segment
    // dragged all through the run would (n = 10: a hundred moves a second, a
    // quick drag; n = 1: a thousand); with state.range (1) = 1, it copies the
    // curve every 50th look, as the learning curve's view does while open.
    void bench_long_run_on_its_thread (benchmark::State& state, const Task& task)
    {
        const auto pass_every = state.range (0);
        const auto copy_curve = state.range (1) != 0;
        const auto input = digit_input (8);

        for (auto _ : state)
        {
            state.PauseTiming();
            auto net = make_network (task);
            state.ResumeTiming();

            LearningCurve curve;
            BackgroundTraining run ([&net, &task, &curve]
                                    {
                                        const auto error = train_epoch (net, task);
                                        curve.add (error / 10.0);
                                        return error;
                                    },
                                    long_run_epochs);

            for (std::int64_t look = 1; ! run.finished(); ++look)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
                benchmark::DoNotOptimize (run.epochs_done());

                if (pass_every > 0 && look % pass_every == 0)
                {
                    const BackgroundTraining::Hold hold (run);
                    benchmark::DoNotOptimize (net.run (input));
                }

                // The learning curve's view, open, takes a copy at every look of the screen's (50 ms).
                if (copy_curve && look % 50 == 0)
                {
                    const BackgroundTraining::Hold hold (run);
                    const auto shown = curve;
                    benchmark::DoNotOptimize (shown.epoch_count());
                }
            }

            run.stop();
            benchmark::DoNotOptimize (run.last_error());
        }
    }

    //==============================================================================
    // FANN on the same job: logistic units (sigmoid at steepness 0.5), plain
    // on-line back-propagation at rate 0.5 with no momentum, linear error.
    struct FannNetwork
    {
        FannNetwork()
            : ann (fann_create_standard (3, 7u, 7u, 10u))
        {
            fann_set_activation_function_hidden (ann, FANN_SIGMOID);
            fann_set_activation_function_output (ann, FANN_SIGMOID);
            fann_set_activation_steepness_hidden (ann, 0.5);
            fann_set_activation_steepness_output (ann, 0.5);
            fann_set_training_algorithm (ann, FANN_TRAIN_INCREMENTAL);
            fann_set_learning_rate (ann, 0.5f);
            fann_set_learning_momentum (ann, 0.0f);
            fann_set_train_error_function (ann, FANN_ERRORFUNC_LINEAR);

            // fann_create_standard seeds rand() from the clock; reseed so FANN
            // starts from the same weights every run, in our weights' range.
            std::srand (1);
            fann_randomize_weights (ann, -1.0, 1.0);

            for (std::size_t digit = 0; digit < 10; ++digit)
            {
                std::copy (digit_segments[digit].begin(), digit_segments[digit].end(), inputs[digit].begin());
                targets[digit].fill (0.0);
                targets[digit][digit] = 1.0;
            }
        }

        ~FannNetwork()  { fann_destroy (ann); }

        FannNetwork (const FannNetwork&) = delete;
        FannNetwork& operator= (const FannNetwork&) = delete;

        // One fann_train per digit in order, then the epoch's error, as our loop
        // sums it; FANN keeps that sum itself.
        double train_epoch()
        {
            fann_reset_MSE (ann);

            for (std::size_t digit = 0; digit < 10; ++digit)
                fann_train (ann, inputs[digit].data(), targets[digit].data());

            return static_cast<double> (fann_get_MSE (ann));
        }

        fann* ann;

        // fann_train takes non-const pointers.
        std::array<std::array<fann_type, 7>, 10> inputs {};
        std::array<std::array<fann_type, 10>, 10> targets {};
    };

    void bench_fann_epoch (benchmark::State& state)
    {
        FannNetwork net;

        for (auto _ : state)
            benchmark::DoNotOptimize (net.train_epoch());
    }

    void bench_fann_training_loop (benchmark::State& state)
    {
        for (auto _ : state)
        {
            state.PauseTiming();
            FannNetwork net;
            state.ResumeTiming();

            double error = 0.0;

            for (int epoch = 0; epoch < 10000; ++epoch)
                error = net.train_epoch();

            benchmark::DoNotOptimize (error);
        }
    }

    //==============================================================================
    const char* const ours_name = "epoch/7-7-10";
    const char* const fann_name = "fann_epoch/7-7-10";
    const char* const one_loop_name = "long_run_in_one_loop/7-7-10";
    const char* const own_thread_name = "long_run_on_its_thread/7-7-10";
    const char* const quick_drag_name = "long_run_on_its_thread_with_a_quick_drag/7-7-10";
    const char* const with_passes_name = "long_run_on_its_thread_with_a_pass_a_millisecond/7-7-10";
    const char* const recording_name = "long_run_in_one_loop_recording_its_curve/7-7-10";
    const char* const curve_shown_name = "long_run_on_its_thread_with_its_curve_shown/7-7-10";

    // The console report with repeated benchmarks shown by their aggregates
    // alone; each repetition's time is kept for the summary.
    class SummaryReporter : public benchmark::ConsoleReporter
    {
    public:
        using ConsoleReporter::ConsoleReporter;

        void ReportRuns (const std::vector<Run>& runs) override
        {
            std::vector<Run> shown;

            for (const auto& run : runs)
            {
                if (run.run_type == Run::RT_Iteration && run.repetitions > 1)
                {
                    if (! run.error_occurred)
                        times[run.run_name.function_name].push_back (run.GetAdjustedRealTime());
                }
                else
                {
                    shown.push_back (run);
                }
            }

            if (! shown.empty())
                ConsoleReporter::ReportRuns (shown);
        }

        std::map<std::string, std::vector<double>> times;
    };

    struct Spread
    {
        double median, low, high;
    };

    Spread spread_of (std::vector<double> samples)
    {
        std::sort (samples.begin(), samples.end());
        const auto n = samples.size();
        const auto median = n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2.0;
        return { median, samples.front(), samples.back() };
    }
}

int main (int argc, char** argv)
{
    const auto tasks = make_tasks();

    for (const auto& task : tasks)
    {
        benchmark::RegisterBenchmark (("bp/" + task.name).c_str(), bench_bp, task);
        benchmark::RegisterBenchmark (("run/" + task.name).c_str(), bench_run, task);
    }

    // The compared pair: each repetition trains a fresh network for the same
    // number of epochs, so both libraries go through the same stretch of learning.
    constexpr int repetitions = 21;
    constexpr benchmark::IterationCount epochs_per_repetition = 20000;
    benchmark::RegisterBenchmark (ours_name, bench_epoch, tasks[0])
        ->Repetitions (repetitions)->Iterations (epochs_per_repetition);
    benchmark::RegisterBenchmark (fann_name, bench_fann_epoch)
        ->Repetitions (repetitions)->Iterations (epochs_per_repetition);

    for (std::size_t t = 1; t < tasks.size(); ++t)
        benchmark::RegisterBenchmark (("epoch/" + tasks[t].name).c_str(), bench_epoch, tasks[t]);

    for (const auto& task : tasks)
        benchmark::RegisterBenchmark (("train_10000_epochs/" + task.name).c_str(), bench_training_loop, task)
            ->Args ({ 10000, 0 })->Unit (benchmark::kMillisecond);

    benchmark::RegisterBenchmark ("fann_train_10000_epochs/7-7-10", bench_fann_training_loop)
        ->Unit (benchmark::kMillisecond);

    // The training thread's pair, timed by the clock on the wall: the thread
    // that waits for the run uses next to no processor time.
    constexpr int long_run_repetitions = 11;
    benchmark::RegisterBenchmark (one_loop_name, bench_training_loop, tasks[0])
        ->Args ({ long_run_epochs, 0 })->Repetitions (long_run_repetitions)->Iterations (1)->UseRealTime()->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark (recording_name, bench_training_loop, tasks[0])
        ->Args ({ long_run_epochs, 1 })->Repetitions (long_run_repetitions)->Iterations (1)->UseRealTime()->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark (own_thread_name, bench_long_run_on_its_thread, tasks[0])
        ->Args ({ 0, 0 })->Repetitions (long_run_repetitions)->Iterations (1)->UseRealTime()->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark (curve_shown_name, bench_long_run_on_its_thread, tasks[0])
        ->Args ({ 0, 1 })->Repetitions (long_run_repetitions)->Iterations (1)->UseRealTime()->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark (quick_drag_name, bench_long_run_on_its_thread, tasks[0])
        ->Args ({ 10, 0 })->Repetitions (long_run_repetitions)->Iterations (1)->UseRealTime()->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark (with_passes_name, bench_long_run_on_its_thread, tasks[0])
        ->Args ({ 1, 0 })->Repetitions (long_run_repetitions)->Iterations (1)->UseRealTime()->Unit (benchmark::kMillisecond);

    // Repetitions of all benchmarks run in shuffled order unless the command line
    // says otherwise, so that a slow spell of the machine falls on both libraries
    // alike rather than on whichever ran at the time.
    std::vector<char*> arguments (argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    arguments.insert (arguments.begin() + 1, interleave.data());
    auto count = static_cast<int> (arguments.size());

    benchmark::Initialize (&count, arguments.data());

    if (benchmark::ReportUnrecognizedArguments (count, arguments.data()))
        return 1;

    SummaryReporter reporter (isatty (fileno (stdout)) != 0 ? benchmark::ConsoleReporter::OO_ColorTabular
                                                            : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    const auto ours = reporter.times.find (ours_name);
    const auto fann = reporter.times.find (fann_name);

    if (ours != reporter.times.end() && fann != reporter.times.end())
    {
        const auto a = spread_of (ours->second);
        const auto b = spread_of (fann->second);

        std::printf ("\n7-7-10 epoch, median of %zu | Glimt %.0f ns (%.0f-%.0f) | FANN %.0f ns (%.0f-%.0f) | FANN/Glimt %.2fx\n",
                     ours->second.size(), a.median, a.low, a.high, b.median, b.low, b.high, b.median / a.median);
    }

    const auto one_loop = reporter.times.find (one_loop_name);

    if (one_loop != reporter.times.end())
    {
        const auto loop = spread_of (one_loop->second);

        for (const auto* name : { recording_name, own_thread_name, curve_shown_name, quick_drag_name, with_passes_name })
        {
            const auto threaded = reporter.times.find (name);

            if (threaded != reporter.times.end())
            {
                const auto t = spread_of (threaded->second);
                std::printf ("%d epochs 7-7-10, median of %zu | one loop %.1f ms | %s %.1f ms | throughput %.1f %% of one loop\n",
                             long_run_epochs, threaded->second.size(), loop.median, name, t.median, 100.0 * loop.median / t.median);
            }
        }
    }

    return 0;
}
