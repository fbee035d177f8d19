#include "batch/run/RunPipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

using namespace renditor;

namespace {

// The lines of one run as the work leaves them, and where the store put them.
struct Worked {
    struct Line {
        std::int64_t number;
        std::string text;
    };
    std::vector<Line> lines;
    std::string bytes;       // the run's lines one after the other
    std::int64_t place = -1; // where the store put them
    void clear() {
        lines.clear();
        bytes.clear();
        place = -1;
    }
};
using Pipeline = RunPipeline<Worked>;
constexpr auto RunLength = static_cast<std::int64_t>(Pipeline::RunLength);

// Lines of uneven cost, so that later runs often finish before earlier ones.
void unevenWork(std::string_view line, std::int64_t number, Worked& out) {
    volatile double sink = 0;
    for (int i = 0; i < (number % 7 == 0 ? 20000 : 50); ++i)
        sink = sink + i;
    out.lines.push_back({number, std::string(line).append("!")});
    out.bytes.append(line).append("\n");
}

// "linea 1", "linea 2", … up to `count` lines.
Pipeline::Read numberedLines(std::int64_t count, std::int64_t& read) {
    return [count, &read](std::string& line) {
        if (read == count)
            return false;
        line.assign("linea ").append(std::to_string(++read));
        return true;
    };
}

TEST(RunPipelineTest, DeliversInInputOrderWithBoundedLinesInFlight) {
    constexpr std::int64_t Lines = 5000;
    for (int threads : {1, 2, 8}) {
        std::atomic<int> made = 0;
        std::set<std::thread::id> workers;
        std::mutex seen;
        Pipeline pipeline(threads, [&] {
            ++made;
            return Pipeline::Worker{[&](std::string_view line, std::int64_t number, Worked& out) {
                {
                    std::lock_guard lock(seen);
                    workers.insert(std::this_thread::get_id());
                }
                unevenWork(line, number, out);
            }};
        });
        std::int64_t read = 0, written = 0, widestGap = 0;
        const bool completed = pipeline.run(
            [&, next = numberedLines(Lines, read)](std::string& line) {
                const bool more = next(line);
                widestGap = std::max(widestGap, read - written);
                return more;
            },
            [&](const Worked& out) {
                for (const Worked::Line& line : out.lines) {
                    ++written;
                    EXPECT_EQ(line.number, written);
                    EXPECT_EQ(line.text, "linea " + std::to_string(written) + "!");
                }
                return true;
            });
        EXPECT_TRUE(completed);
        EXPECT_EQ(written, Lines) << threads;
        EXPECT_EQ(made, threads);
        EXPECT_LE(workers.size(), static_cast<std::size_t>(threads));
        EXPECT_LE(widestGap, (3 * threads + 1) * RunLength);
    }
}

// The store takes the blocks one at a time in input order, on the workers,
// however the runs finish: appended one after the other they are the lines
// in input order, and each is stored by the time it is delivered.
TEST(RunPipelineTest, StoresTheBlocksInInputOrder) {
    constexpr std::int64_t Lines = 20000;
    std::string expected;
    for (std::int64_t n = 1; n <= Lines; ++n)
        expected.append("linea ").append(std::to_string(n)).append("\n");
    for (int threads : {1, 2, 8}) {
        std::string file;
        std::atomic<int> storing = 0;
        bool alone = true;
        std::set<std::thread::id> storers;
        Pipeline pipeline(
            threads, [] { return Pipeline::Worker{unevenWork}; },
            [&](Worked& out) {
                alone = alone && ++storing == 1;
                out.place = std::int64_t(file.size());
                file += out.bytes;
                storers.insert(std::this_thread::get_id());
                --storing;
            });
        std::int64_t read = 0, delivered = 0;
        EXPECT_TRUE(pipeline.run(numberedLines(Lines, read), [&](const Worked& out) {
            EXPECT_EQ(out.place, delivered);
            delivered += std::int64_t(out.bytes.size());
            return true;
        }));
        EXPECT_TRUE(file == expected) << threads;
        EXPECT_TRUE(alone) << threads;
        // On the workers, not on the calling thread.
        EXPECT_EQ(storers.count(std::this_thread::get_id()), threads == 1 ? 1u : 0u);
    }
}

// Once the input is over, each worker is done on its own thread as soon as no
// run is left for it (one that took no run too), every one of them by the
// end of the run; what one throws there is thrown again once every block is
// delivered.
TEST(RunPipelineTest, EachWorkerIsDoneOnItsThreadOnceTheInputIsOver) {
    for (const bool failing : {false, true}) {
        for (int threads : {1, 2, 8}) {
            std::mutex seen;
            std::set<std::thread::id> working, done;
            std::int64_t read = 0, delivered = 0;
            bool inputOver = false;
            int made = 0;
            Pipeline pipeline(threads, [&] {
                ++made;
                return Pipeline::Worker{
                    [&](std::string_view line, std::int64_t number, Worked& out) {
                        unevenWork(line, number, out);
                        std::lock_guard lock(seen);
                        working.insert(std::this_thread::get_id());
                    },
                    [&] {
                        std::lock_guard lock(seen);
                        EXPECT_TRUE(inputOver);
                        EXPECT_TRUE(done.insert(std::this_thread::get_id()).second);
                        if (failing)
                            throw std::runtime_error("guasto alla fine");
                    }};
            });
            auto lines = numberedLines(3000, read);
            auto run = [&] {
                return pipeline.run(
                    [&](std::string& line) {
                        if (lines(line))
                            return true;
                        std::lock_guard lock(seen);
                        inputOver = true;
                        return false;
                    },
                    [&](const Worked& out) {
                        delivered += std::int64_t(out.lines.size());
                        return true;
                    });
            };
            if (failing)
                EXPECT_THROW(run(), std::runtime_error);
            else
                EXPECT_TRUE(run());
            EXPECT_EQ(delivered, 3000) << threads;
            EXPECT_EQ(int(done.size()), made) << threads;
            EXPECT_TRUE(std::includes(done.begin(), done.end(), working.begin(), working.end()));
        }
    }
}

// A line that fails ends the run once the lines before it are delivered, its
// own run's among them, with or without a store; a delivery that says stop
// ends it there.
TEST(RunPipelineTest, AFailureOrAStopEndsTheRunAfterTheLinesBeforeIt) {
    for (bool stored : {false, true}) {
        for (int threads : {1, 4}) {
            Pipeline::Store store;
            if (stored)
                store = [](Worked& out) { out.place = 0; };
            auto make = [] {
                return Pipeline::Worker{[](std::string_view, std::int64_t number, Worked& out) {
                                            if (number == 1000)
                                                throw std::runtime_error("guasto");
                                            out.lines.push_back({number, {}});
                                        },
                                        [] { ADD_FAILURE() << "done after a failure or a stop"; }};
            };
            std::int64_t read = 0, written = 0;
            auto reader = [&](std::string& line) {
                line.assign(1, 'l');
                return ++read <= 100000;
            };
            auto lastOf = [&](const Worked& out) {
                if (!out.lines.empty())
                    written = out.lines.back().number;
            };
            Pipeline failing(threads, make, store);
            EXPECT_THROW(failing.run(reader,
                                     [&](const Worked& out) {
                                         lastOf(out);
                                         return true;
                                     }),
                         std::runtime_error);
            EXPECT_EQ(written, 999) << threads;

            read = 0;
            Pipeline stopped(threads, make, store);
            EXPECT_FALSE(stopped.run(reader, [&](const Worked& out) {
                lastOf(out);
                return written < 500;
            }));
            EXPECT_EQ(written, 4 * RunLength) << threads;
        }
    }
}

// A short input starts no more workers than it has runs.
TEST(RunPipelineTest, AShortInputStartsFewWorkers) {
    for (const std::int64_t lines : {std::int64_t(0), std::int64_t(1), 2 * RunLength}) {
        int made = 0;
        Pipeline pipeline(8, [&] {
            ++made;
            return Pipeline::Worker{unevenWork};
        });
        std::int64_t read = 0, written = 0;
        EXPECT_TRUE(pipeline.run(numberedLines(lines, read), [&](const Worked& out) {
            written += std::int64_t(out.lines.size());
            return true;
        }));
        EXPECT_EQ(written, lines);
        EXPECT_EQ(made, (lines + RunLength - 1) / RunLength) << lines;
    }
}

// A termination signal is handled on the calling thread, whose steps hold it
// back where a handler must not cut in: never on a worker.
TEST(RunPipelineTest, WorkersLeaveTheTerminationSignalsToTheCallingThread) {
    std::atomic<int> open = 0;
    auto count = [&] {
        sigset_t blocked;
        pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            open += sigismember(&blocked, signal) ? 0 : 1;
    };
    Pipeline pipeline(
        4,
        [&] {
            return Pipeline::Worker{[&](std::string_view, std::int64_t, Worked&) { count(); },
                                    [&] { count(); }};
        },
        [&](Worked&) { count(); });
    std::int64_t read = 0;
    EXPECT_TRUE(pipeline.run(numberedLines(1000, read), [](const Worked&) { return true; }));
    EXPECT_EQ(open, 0);
}

} // namespace
