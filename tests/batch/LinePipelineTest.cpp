#include "batch/LinePipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

using namespace renditor;

namespace {

// Lines of uneven cost, so that later runs often finish before earlier ones.
void unevenWork(std::string_view line, std::int64_t number, LineOutput& out) {
    volatile double sink = 0;
    for (int i = 0; i < (number % 7 == 0 ? 20000 : 50); ++i)
        sink = sink + i;
    out.xml.append(std::to_string(number)).append(":").append(line).append("\n");
    out.addLog("riga " + std::to_string(number));
}

TEST(LinePipelineTest, WritesInInputOrderWithBoundedLinesInFlight) {
    constexpr std::int64_t Lines = 5000;
    std::string expectedXml, expectedLog;
    for (std::int64_t i = 1; i <= Lines; ++i) {
        const std::string n = std::to_string(i);
        expectedXml.append(n).append(":linea ").append(n).append("\n");
        expectedLog.append("riga ").append(n).append("\n");
    }
    for (int threads : {1, 2, 8}) {
        std::atomic<int> made = 0;
        std::set<std::thread::id> workers;
        std::mutex seen;
        LinePipeline pipeline(threads, [&] {
            ++made;
            return [&](std::string_view line, std::int64_t number, LineOutput& out) {
                {
                    std::lock_guard lock(seen);
                    workers.insert(std::this_thread::get_id());
                }
                unevenWork(line, number, out);
            };
        });
        std::int64_t read = 0, written = 0, widestGap = 0;
        std::string xml, log;
        pipeline.run(
            [&](std::string& line) {
                if (read == Lines)
                    return false;
                line.assign("linea ").append(std::to_string(++read));
                widestGap = std::max(widestGap, read - written);
                return true;
            },
            [&](const LineOutput& out, std::int64_t lastNumber) {
                EXPECT_GT(lastNumber, written);
                written = lastNumber;
                xml += out.xml;
                out.forEachLog([&](std::string_view message) { log.append(message).append("\n"); });
            });
        EXPECT_EQ(xml, expectedXml) << threads;
        EXPECT_EQ(log, expectedLog) << threads;
        EXPECT_EQ(written, Lines);
        EXPECT_EQ(made, threads);
        EXPECT_LE(workers.size(), static_cast<std::size_t>(threads));
        EXPECT_LE(widestGap, static_cast<std::int64_t>((3 * threads + 1) * LinePipeline::RunLength));
    }
}

TEST(LinePipelineTest, AWorkerFailureSurfacesAfterTheRunsBeforeIt) {
    for (int threads : {1, 4}) {
        LinePipeline pipeline(threads, [] {
            return [](std::string_view, std::int64_t number, LineOutput& out) {
                if (number == 1000)
                    throw std::runtime_error("guasto");
                out.xml += "x";
            };
        });
        std::int64_t read = 0;
        std::size_t bytes = 0;
        EXPECT_THROW(pipeline.run(
                         [&](std::string& line) {
                             line.assign(1, 'l');
                             return ++read <= 100000;
                         },
                         [&](const LineOutput& out, std::int64_t) { bytes += out.xml.size(); }),
                     std::runtime_error);
        // Every run before the failing one, and the failing run up to its failure.
        EXPECT_EQ(bytes, 999u) << threads;
    }
}

} // namespace
