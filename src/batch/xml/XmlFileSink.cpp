#include "XmlFileSink.h"

#include "platform/PendingFile.h"
#include "platform/TerminationSignals.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace renditor {

namespace {
constexpr qsizetype BlockSize = 256 * 1024;
// Lines handed to the writer thread at a time, and the most batches it may
// have waiting: enough to ride out a slow write, few enough to keep memory flat.
constexpr std::size_t BatchLines = 256;
constexpr std::size_t MostBatchesWaiting = 8;

QByteArrayView viewOf(const std::string& bytes) {
    return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::vector<std::string> emptyBatch() {
    std::vector<std::string> batch;
    batch.reserve(BatchLines);
    return batch;
}
} // namespace

// Lines taken on the caller's thread, each followed by CR LF in blocks on the
// writer's. The lines' buffers go round: emptied once written, they come back
// to the caller to be filled again. Memory that runs out on the writer's
// thread is thrown on the caller's, where the run ends as out of memory: no
// exception may leave a thread of its own.
class XmlFileSink::Writer {
public:
    explicit Writer(PendingFile& file)
        : m_file(file), m_batch(emptyBatch()), m_thread([this] { loop(); }) {}
    ~Writer() { stop(); }

    bool take(std::string& line) {
        m_batch.emplace_back().swap(line);
        if (!m_spare.empty()) {
            line.swap(m_spare.back());
            m_spare.pop_back();
        }
        return m_batch.size() < BatchLines || handOver();
    }
    // Once every line taken is written: false when any write failed. Nothing
    // may be taken after it.
    bool finish() {
        const bool handed = handOver();
        stop();
        if (m_outOfMemory)
            throw std::bad_alloc();
        return handed && !m_failed;
    }

private:
    bool handOver() {
        {
            std::unique_lock lock(m_mutex);
            m_room.wait(lock, [this] { return m_failed || m_waiting.size() < MostBatchesWaiting; });
            if (m_outOfMemory)
                throw std::bad_alloc();
            if (m_failed)
                return false;
            m_waiting.push_back(std::move(m_batch));
            if (m_spare.empty())
                m_spare.swap(m_emptied);
        }
        m_batch = {};
        m_batch.reserve(BatchLines);
        m_work.notify_one();
        return true;
    }

    void stop() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_work.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

    void loop() {
        // The run's own thread handles the termination signals, between steps.
        const TerminationSignals::Held held;
        try {
            write();
        } catch (const std::bad_alloc&) {
            const std::lock_guard lock(m_mutex);
            m_outOfMemory = m_failed = true;
            m_waiting.clear();
            m_room.notify_all();
        }
    }

    void write() {
        std::string block;
        block.reserve(BlockSize + 4096);
        bool written = true;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_work.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
            if (m_waiting.empty())
                break;
            std::vector<std::string> batch = std::move(m_waiting.front());
            m_waiting.pop_front();
            lock.unlock();
            m_room.notify_one();
            for (std::string& line : batch) {
                block += line;
                block += "\r\n";
                line.resize(0); // keeps the capacity for another line
                if (qsizetype(block.size()) >= BlockSize && written) {
                    written = m_file.write(viewOf(block));
                    block.resize(0);
                }
            }
            lock.lock();
            m_emptied.insert(m_emptied.end(), std::make_move_iterator(batch.begin()),
                             std::make_move_iterator(batch.end()));
            if (!written) {
                m_failed = true;
                m_waiting.clear();
                m_room.notify_all();
            }
        }
        lock.unlock();
        // Stopped: nobody else looks until the thread has ended.
        if (written && !block.empty())
            m_failed = !m_file.write(viewOf(block));
    }

    PendingFile& m_file;
    // The caller's own.
    std::vector<std::string> m_batch;
    std::vector<std::string> m_spare;
    // Shared.
    std::mutex m_mutex;
    std::condition_variable m_work, m_room;
    std::deque<std::vector<std::string>> m_waiting;
    std::vector<std::string> m_emptied;
    bool m_failed = false;
    bool m_outOfMemory = false; // and so m_failed
    bool m_stopping = false;
    std::thread m_thread; // last: it starts once the rest is ready
};

XmlFileSink::XmlFileSink(PendingFile& file, QByteArrayView header, bool writerThread)
    : m_file(file) {
    if (writerThread) {
        try {
            m_writer = std::make_unique<Writer>(file);
        } catch (const std::system_error&) {
            // No thread to be had: the writes are the caller's.
        }
    }
    if (!m_writer)
        m_pending.reserve(BlockSize + 4096);
    append(header);
}

XmlFileSink::~XmlFileSink() = default;

bool XmlFileSink::append(QByteArrayView line, bool last) {
    if (m_writer) {
        std::string bytes(line.data(), std::size_t(line.size()));
        m_written = m_written && m_writer->take(bytes);
        if (last)
            m_written = m_writer->finish() && m_written;
        return m_written;
    }
    m_pending += line;
    m_pending += "\r\n";
    if (m_pending.size() >= BlockSize || last) {
        m_written = m_written && m_file.write(m_pending);
        m_pending.resize(0); // keeps the capacity for the next block
    }
    return m_written;
}

bool XmlFileSink::add(QByteArrayView element) {
    return append(element);
}

bool XmlFileSink::take(std::string& element) {
    if (!m_writer)
        return append(viewOf(element));
    m_written = m_written && m_writer->take(element);
    return m_written;
}

bool XmlFileSink::finish(QByteArrayView tail) {
    return append(tail, /*last=*/true);
}

} // namespace renditor
