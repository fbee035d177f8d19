/*
 * Checks that LinePipeline spreads lines over worker threads and still hands the results to the
 * writer one by one in input order. A test gives it a thread count and a factory that makes a work
 * function for each worker; run then pulls lines from a reader until that returns false and passes
 * each result to a writer, which can stop the run by returning false. The tests cover the order,
 * the bound on lines read ahead, failures and early stops, the number of workers started and their
 * signal masks.
 */
#include "batch/run/LinePipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

using namespace renditor;

namespace {

struct Worked {
    std::int64_t number = 0;
    std::string text;
};

// Lines of uneven cost, so that later runs often finish before earlier ones.
void unevenWork(std::string_view line, std::int64_t number, Worked& out) {
    // volatile keeps the compiler from dropping a loop whose sum nobody uses.
    volatile double sink = 0;
    for (int i = 0; i < (number % 7 == 0 ? 20000 : 50); ++i)
        sink = sink + i;
    out.number = number;
    out.text.assign(line).append("!");
}

TEST(LinePipelineTest, WritesInInputOrderWithBoundedLinesInFlight) {
    constexpr std::int64_t Lines = 5000;
    for (int threads : {1, 2, 8}) {
        std::atomic<int> made = 0;
        std::set<std::thread::id> workers;
        std::mutex seen;
        LinePipeline<Worked> pipeline(threads, [&] {
            ++made;
            return [&](std::string_view line, std::int64_t number, Worked& out) {
                {
                    std::lock_guard lock(seen);
                    workers.insert(std::this_thread::get_id());
                }
                unevenWork(line, number, out);
            };
        });
        // Plain integers shared by the reader and the writer: this counts on run never calling the
        // two at the same time.
        std::int64_t read = 0, written = 0, widestGap = 0;
        const bool completed = pipeline.run(
            [&](std::string& line) {
                if (read == Lines)
                    return false;
                line.assign("linea ").append(std::to_string(++read));
                widestGap = std::max(widestGap, read - written);
                return true;
            },
            [&](const Worked& out) {
                ++written;
                EXPECT_EQ(out.number, written);
                EXPECT_EQ(out.text, "linea " + std::to_string(written) + "!");
                return true;
            });
        EXPECT_TRUE(completed);
        EXPECT_EQ(written, Lines) << threads;
        EXPECT_EQ(made, threads);
        // An upper bound only, since a worker that starts late may find no line left to take.
        EXPECT_LE(workers.size(), static_cast<std::size_t>(threads));
        using Pipeline = LinePipeline<Worked>;
        // With 8 threads at most 25 runs of lines may be read and not yet written, however long
        // the input is.
        EXPECT_LE(widestGap, static_cast<std::int64_t>((3 * threads + 1) * Pipeline::RunLength));
    }
}

TEST(LinePipelineTest, AFailureOrAStopEndsTheRunAfterTheLinesBeforeIt) {
    for (int threads : {1, 4}) {
        auto make = [] {
            return [](std::string_view, std::int64_t number, Worked& out) {
                if (number == 1000)
                    throw std::runtime_error("guasto");
                out.number = number;
            };
        };
        std::int64_t read = 0, written = 0;
        auto reader = [&](std::string& line) {
            line.assign(1, 'l');
            return ++read <= 100000;
        };
        LinePipeline<Worked> failing(threads, make);
        EXPECT_THROW(failing.run(reader,
                                 [&](const Worked& out) {
                                     written = out.number;
                                     return true;
                                 }),
                     std::runtime_error);
        EXPECT_EQ(written, 999) << threads;

        read = 0;
        LinePipeline<Worked> stopped(threads, make);
        EXPECT_FALSE(stopped.run(reader, [&](const Worked& out) {
            written = out.number;
            return out.number < 500;
        }));
        EXPECT_EQ(written, 500) << threads;
    }
}

// A short input starts no more workers than it has runs.
TEST(LinePipelineTest, AShortInputStartsFewWorkers) {
    using Pipeline = LinePipeline<Worked>;
    constexpr auto Run = static_cast<std::int64_t>(Pipeline::RunLength);
    for (const std::int64_t lines : {std::int64_t(0), std::int64_t(1), 2 * Run}) {
        int made = 0;
        Pipeline pipeline(8, [&] {
            ++made;
            return unevenWork;
        });
        std::int64_t read = 0, written = 0;
        EXPECT_TRUE(pipeline.run(
            [&](std::string& line) {
                line.assign("linea");
                return read++ < lines;
            },
            [&](const Worked&) { return ++written > 0; }));
        EXPECT_EQ(written, lines);
        // Rounds up to whole runs: 0 lines need no worker, 1 line needs one and 2 * Run lines need
        // two, though eight are allowed.
        EXPECT_EQ(made, (lines + Run - 1) / Run) << lines;
    }
}

// A termination signal is handled on the calling thread, whose steps hold it
// back where a handler must not cut in: never on a worker.
TEST(LinePipelineTest, WorkersLeaveTheTerminationSignalsToTheCallingThread) {
    std::atomic<int> open = 0;
    LinePipeline<Worked> pipeline(4, [&] {
        return [&](std::string_view, std::int64_t, Worked&) {
            sigset_t blocked;
            // With a null set the call changes nothing and only reads the mask of the thread it
            // runs on, here the one working the line.
            pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
            for (int signal : {SIGTERM, SIGINT, SIGHUP})
                open += sigismember(&blocked, signal) ? 0 : 1;
        };
    });
    std::int64_t read = 0;
    EXPECT_TRUE(pipeline.run(
        [&](std::string& line) {
            line.assign("linea");
            return read++ < 1000;
        },
        [](const Worked&) { return true; }));
    EXPECT_EQ(open, 0);
}

} // namespace
